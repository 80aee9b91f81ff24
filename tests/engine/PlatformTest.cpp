/*
 * Checks the services through which the game asks the client for things: opening web addresses,
 * quitting, changing the resolution and choosing a quality level. Application and Screen record a
 * request, and the client collects it once through a Take call, so no window or browser is needed
 * here. Refused requests leave the earlier state as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"

namespace soccer {
namespace {

// Gives each test its own world, with log echo turned off because several tests provoke warnings
// and errors on purpose. The entries are still recorded and can be counted.
class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() { world.log().SetEcho(false); }
  World world;
};

TEST_F(PlatformTest, OpenURLRecordsWebAddressesOnly) {
  Application& app = world.Service<Application>();
  EXPECT_TRUE(app.OpenURL("https://example.org/store?id=1"));
  // The scheme is matched without regard to case, and the address is kept as it was written.
  EXPECT_TRUE(app.OpenURL("HTTP://example.org/"));
  // Covers other schemes, an empty text, a single slash, and blanks or line breaks inside an
  // address.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "", "https://a b", "https:/x",
                              "steam://run/1", "https://x\n--flag"})
    EXPECT_FALSE(app.OpenURL(refused)) << refused;
  // One warning for each of the seven refusals and none for the accepted addresses.
  EXPECT_EQ(world.log().Count(LogLevel::Warning), 7u);
  EXPECT_EQ(app.OpenedURLs(), (std::vector<std::string>{"https://example.org/store?id=1", "HTTP://example.org/"}));

  // The client takes each address once.
  EXPECT_EQ(app.TakePendingURLs().size(), 2u);
  EXPECT_TRUE(app.TakePendingURLs().empty());
  app.OpenURL("https://example.org/again");
  EXPECT_EQ(app.TakePendingURLs(), (std::vector<std::string>{"https://example.org/again"}));
  // Taking the pending addresses does not shorten the full record: two from before and one new.
  EXPECT_EQ(app.OpenedURLs().size(), 3u);
}

TEST_F(PlatformTest, ApplicationDefaults) {
  Application& app = world.Service<Application>();
  EXPECT_TRUE(app.DataDirectory().empty());
  // The build tree's data/ beside the test program is the source's own.
  EXPECT_TRUE(std::filesystem::equivalent(app.AssetsDirectory(), SOCCER_DATA_DIR)) << app.AssetsDirectory();
  EXPECT_EQ(app.targetFrameRate, 60);
  EXPECT_FALSE(app.IsQuitRequested());
  // Only sets a flag for the main loop to read; the process carries on.
  app.Quit();
  EXPECT_TRUE(app.IsQuitRequested());
}

TEST(Application, UserDataDirectoryFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The environment values are passed in as arguments, so the cases need not change the real
  // environment. A null stands for an unset variable, and with neither value usable the path is
  // empty.
  const Case cases[] = {
      {"/data", "/home/p", "/data/soccer"},
      {nullptr, "/home/p", "/home/p/.local/share/soccer"},
      {"", "/home/p", "/home/p/.local/share/soccer"},
      {"relative/dir", "/home/p", "/home/p/.local/share/soccer"},  // a relative XDG_DATA_HOME is ignored
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Application::UserDataDirectory("soccer", c.xdg, c.home), std::filesystem::path(c.expected))
        << (c.xdg ? c.xdg : "(unset)");
}

TEST_F(PlatformTest, ScreenRecordsResolutionForTheClient) {
  Screen& screen = world.Service<Screen>();
  EXPECT_FALSE(screen.TakePendingRequest());
  // The new size can be read at once, and the same call leaves a request for the client.
  EXPECT_TRUE(screen.SetResolution(1280, 720, true));
  EXPECT_EQ(screen.Width(), 1280);
  EXPECT_EQ(screen.Height(), 720);
  EXPECT_TRUE(screen.FullScreen());

  EXPECT_FALSE(screen.SetResolution(0, 720, true));
  EXPECT_FALSE(screen.SetResolution(640, -1, false));
  // There is an upper limit as well as a lower one.
  EXPECT_FALSE(screen.SetResolution(100000, 100, false));
  EXPECT_EQ(screen.Width(), 1280);

  const auto request = screen.TakePendingRequest();
  ASSERT_TRUE(request);
  // The three refused calls did not replace the pending request, which still holds the accepted
  // size.
  EXPECT_EQ(request->resolution, (Resolution{1280, 720, 0}));
  EXPECT_TRUE(request->fullScreen);
  EXPECT_FALSE(screen.TakePendingRequest());

  // The client reports what the window really became.
  screen.SetWindowSize(1200, 700, false);
  EXPECT_EQ(screen.Width(), 1200);
  EXPECT_FALSE(screen.FullScreen());
  EXPECT_FALSE(screen.Resolutions().empty());
}

TEST_F(PlatformTest, QualityLevelsCarryShadows) {
  QualitySettings& quality = world.Service<QualitySettings>();
  EXPECT_EQ(quality.Names().size(), 2u);
  EXPECT_EQ(quality.GetQualityLevel(), 0);
  EXPECT_TRUE(quality.ShadowsEnabled());
  EXPECT_TRUE(quality.SetQualityLevel(1));
  EXPECT_FALSE(quality.ShadowsEnabled());
  // Two levels exist, so 0 and 1 are valid. The calls on either side of that range return false,
  // log an error and keep level 1.
  EXPECT_FALSE(quality.SetQualityLevel(2));
  EXPECT_FALSE(quality.SetQualityLevel(-1));
  EXPECT_EQ(quality.GetQualityLevel(), 1);
  EXPECT_EQ(world.log().Count(LogLevel::Error), 2u);

  // The new list has a single entry, so the current level 1 no longer exists and the level becomes
  // 0.
  quality.SetLevels({{"Only", true}});
  EXPECT_EQ(quality.GetQualityLevel(), 0);
  EXPECT_TRUE(quality.ShadowsEnabled());
}

}  // namespace
}  // namespace soccer
