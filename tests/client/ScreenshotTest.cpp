// Runs the real game program under a virtual X display (Xvfb with Mesa's
// software OpenGL) and looks at the PNG it writes.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/DemoScene.h"
#include "support/ScreenCapture.h"

namespace soccer {
namespace {

TEST(Screenshot, TheDemoPitchHasManyColours) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("plain", "--demo --frames 5");
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);

  std::set<int> colours;
  size_t green = 0, same = 0;
  const unsigned char* first = image.At(0, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.At(x, y);
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      // Grass under any light: green well above red and blue.
      if (p[1] > 60 && p[1] > p[0] * 1.3 && p[1] > p[2] * 1.3) ++green;
      if (p[0] == first[0] && p[1] == first[1] && p[2] == first[2]) ++same;
    }
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  EXPECT_GT(colours.size(), 200u);
  EXPECT_GT(green, pixels / 5) << "the pitch colour covers too little of the picture";
  EXPECT_LT(same, pixels / 2) << "the picture is mostly one colour";
  KeepOnlyIfFailed(image);
}

// The ink of one probe text block, as a bit per pixel.
std::vector<bool> InkOf(const Image& image, int top, int left, int width, int height) {
  std::vector<bool> ink;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) ink.push_back(image.Ink(x, y));
  return ink;
}


TEST(Screenshot, ChineseTextIsDrawnWithRealGlyphs) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("glyphs", "--demo --frames 3");
  ASSERT_EQ(image.width, 1280);
  using P = DemoScene::GlyphProbe;
  const int w = P::kPanelWidth, h = P::kPanelHeight;
  const auto first = InkOf(image, P::kFirstY, P::kX, w, h);
  const auto second = InkOf(image, P::kSecondY, P::kX, w, h);
  const auto missing = InkOf(image, P::kMissingY, P::kX, w, h);

  // The same text draws the same: the measurement itself is sound.
  EXPECT_EQ(Differ(first, second), 0u);
  // Six CJK glyphs carry much ink; and it is not the missing-glyph mark's.
  EXPECT_GT(Count(first), static_cast<size_t>(w * h / 12));
  EXPECT_GT(Differ(first, missing), Count(first) / 2);

  // Each glyph cell holds a different glyph (the fallback mark repeats).
  const int cell = static_cast<int>(P::kSize);
  std::vector<std::vector<bool>> cells;
  for (int i = 0; i < P::kGlyphs; ++i) cells.push_back(InkOf(image, P::kFirstY, P::kX + 6 + i * cell, cell, h));
  for (int i = 0; i < P::kGlyphs; ++i) {
    EXPECT_GT(Count(cells[i]), static_cast<size_t>(cell * cell / 16)) << "glyph " << i << " is nearly empty";
    for (int j = i + 1; j < P::kGlyphs; ++j)
      EXPECT_GT(Differ(cells[i], cells[j]), static_cast<size_t>(cell * 2)) << "glyphs " << i << " and " << j;
  }
  KeepOnlyIfFailed(image);
}

// The window, started on a copy of data/ with one file damaged, stops before
// its first frame with exit 2 and the file named, as headless runs do.
TEST(Screenshot, ADamagedDataFileStopsTheWindowWithItsName) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const fs::path dir = fs::temp_directory_path() / ("soccer-shot-" + std::to_string(::getpid()) + "-damaged");
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(SOCCER_SOURCE_DIR) / "data", dir / "assets", fs::copy_options::recursive);
  std::ofstream(dir / "assets" / "cosmetics.json", std::ios::trunc) << "{\"hair\": [";
  const fs::path log = dir / "out.log";
  const std::string command = "DISPLAY=" + display.Name() + " SDL_AUDIODRIVER=dummy timeout 120 '" +
                              std::string(SOCCER_BINARY_DIR) + "/soccer' --assets '" + (dir / "assets").string() +
                              "' --data-dir '" + (dir / "saves").string() + "' --screenshot '" +
                              (dir / "shot.png").string() + "' --frames 2 >'" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::stringstream output;
  output << std::ifstream(log).rdbuf();
  ASSERT_TRUE(WIFEXITED(status)) << output.str();
  EXPECT_EQ(WEXITSTATUS(status), 2) << output.str();
  EXPECT_NE(output.str().find("data/cosmetics.json: bad JSON"), std::string::npos) << output.str();
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
  fs::remove_all(dir);
}

// The program with no scene flags opens the game's main menu.
TEST(Screenshot, TheMainMenuShowsItsButtonsInChinese) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("menu", "--frames 10");
  ExpectNotBlank(image, 20, 0.95);  // the menu stands on a plain background
  ExpectRealGlyphs(image, "足球");
  ExpectRealGlyphs(image, "单人游戏");
  KeepOnlyIfFailed(image);
}

// The single-player arena, started with the mouse through its menu (the
// first-launch coins notice closed first), at the kick-off banner.
TEST(Screenshot, TheSinglePlayerArenaAtKickOff) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  // Two skills equipped in the loadout first, as a player would, so both skill faces show.
  const Image image = Capture("kickoff",
                              "--scene 2 --click OK --click CustomizeButton --click TabSkills --click SkillPowerShot "
                              "--click SkillSpeedBurst --click Back --click SinglePlayerButton --frames 500");
  ExpectNotBlank(image, 200, 0.8);  // flat grass covers much of the view
  ExpectRealGlyphs(image, "开球");
  // The faces of the skill and tackle controls read against their own backs.
  ExpectRealGlyphs(image, "爆裂射门");
  ExpectRealGlyphs(image, "极速冲刺");
  ExpectRealGlyphs(image, "抢球");
  // A desktop window that no finger has touched lists keys, not touch buttons.
  const std::vector<Placed> placed = TextPlaces(image);
  EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](const Placed& p) { return p.text == "射门"; }), 0)
      << "a touch button shows";
  EXPECT_TRUE(std::any_of(placed.begin(), placed.end(),
                          [](const Placed& p) { return p.text.find("冲刺") != std::string::npos; }))
      << "the keys panel does not name the sprint";
  ExpectNoTextOverlaps(image);
  KeepOnlyIfFailed(image);
}

// The customization screen, opened with the mouse from the game menu.
TEST(Screenshot, TheCustomizationScreen) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("customization", "--scene 2 --click OK --click CustomizeButton --frames 90");
  ExpectNotBlank(image, 100, 0.5);
  ExpectRealGlyphs(image, "发型");
  ExpectRealGlyphs(image, "肤色");
  ExpectRealGlyphs(image, "眼镜");
  // The choices' labels read on their dark panels.
  ExpectRealGlyphs(image, "方框眼镜");
  // The screen stands alone: the game menu that opened it is not drawn
  // through its see-through middle.
  for (const Placed& p : TextPlaces(image))
    for (const char* menuWord : {"单人游戏", "在线游戏", "视频", "社区", "足球"})
      EXPECT_NE(p.text, menuWord) << "the game menu shows through the customization screen";
  ExpectNoTextOverlaps(image);
  KeepOnlyIfFailed(image);
}

}  // namespace
}  // namespace soccer
