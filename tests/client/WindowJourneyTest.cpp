// The real window under Xvfb: a redeem code typed into the redeem screen
// with the mouse and keyboard, the table on a loopback HTTP server.

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/menus/RedeemHttpServer.h"
#include "game/progression/CurrencyManager.h"
#include "journeys/Journey.h"
#include "support/VirtualDisplay.h"

namespace soccer::journey {
namespace {

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// search in the test, not as an exception.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Two launches share one profile folder: the window redeems the code and exits, then a headless
// run loads what was saved.
TEST_F(JourneyTest, TheWindowsRedeemScreenTakesATypedCode) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  testing::RedeemHttpServer server;
  ASSERT_TRUE(server.Ok());
  server.Set("/sheet?output=csv", {200, "Code,Expired,Coins\r\nSPRING500,No,500\r\n"});
  // The assets folder made here points the redeem table at the loopback server, so the window must
  // be started with it.
  const std::filesystem::path assets = AssetsWithRedeemTable(server.URL("/sheet?output=csv"));
  const std::filesystem::path profile = DataDir() / "profile";
  const std::filesystem::path png = DataDir() / "redeem.png";
  const std::filesystem::path log = DataDir() / "window.log";
  {
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // The order of the clicks matters: the prompt is closed before the redeem screen is opened,
    // and the input field is clicked before the code is typed into it.
    const std::string command =
        "DISPLAY=" + display.Name() + " SDL_AUDIODRIVER=dummy timeout 120 '" + std::string(SOCCER_BINARY_DIR) +
        "/soccer' --data-dir '" + profile.string() + "' --assets '" + assets.string() + "' --screenshot '" +
        png.string() +
        "' --click SinglePlayerButton --click EarnedPrompt/OK --click RedeemButton --click RedeemCodeInput"
        " --click =SPRING500 --click RedeemConfirm --click @2 --frames 600 >'" +
        log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(log);
  }
  // The player saw the grant announced ...
  EXPECT_NE(Slurp(png.string() + ".texts").find("已获得 500 金币!"), std::string::npos) << Slurp(png.string() + ".texts");
  // One redeemed code costs exactly one fetch of the table.
  EXPECT_EQ(server.Requests(), 1);
  // ... and keeps it at the next launch.
  HeadlessOptions options;
  // This must be the folder the window used, or the run would start from a new profile.
  options.dataDir = profile.string();
  options.clicks = {"SinglePlayerButton"};
  options.seconds = 2.0;
  const Launch l = Run(std::move(options));
  ASSERT_EQ(l.code, 0) << l.err;
  ASSERT_NE(l.Instance<CurrencyManager>(), nullptr);
  // An exact match shows that the 500 coins were saved and were not granted again on the second
  // launch.
  EXPECT_EQ(l.Instance<CurrencyManager>()->currentMoney, CurrencyManager::kStartingMoney + 500);
}

}  // namespace
}  // namespace soccer::journey
