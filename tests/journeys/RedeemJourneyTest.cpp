// A redeem code typed into the game menu's redeem screen, checked against
// the operators' table on a loopback HTTP server.

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ui/Text.h"
#include "game/menus/RedeemHttpServer.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/RedeemCodes.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

TEST_F(JourneyTest, ACodeTypedInTheRedeemScreenPaysOnceAndThePayKeeps) {
  testing::RedeemHttpServer server;
  ASSERT_TRUE(server.Ok());
  // The path, query included, is the same string handed to server.URL below. The one row offers
  // SPRING500 as not expired, for 500 coins.
  server.Set("/sheet?output=csv", {200, "Code,Expired,Coins\r\nSPRING500,No,500\r\n"});
  const std::filesystem::path assets = AssetsWithRedeemTable(server.URL("/sheet?output=csv"));
  auto launch = [&](std::vector<std::string> clicks) {
    HeadlessOptions options;
    // Both launches share this directory, so the second starts from the balance and redeem record
    // the first left.
    options.dataDir = (DataDir() / "profile").string();
    options.assetsDir = assets.string();
    options.clicks = std::move(clicks);
    options.seconds = 60.0;
    return Run(std::move(options));
  };
  {
    // This launch is confined to its block, so it is destroyed before the next one opens the same
    // profile.
    const Launch l = launch(FirstVisit({"RedeemButton", "RedeemCodeInput", "=SPRING500", "RedeemConfirm"}));
    ASSERT_EQ(l.code, 0) << l.err;
    RedeemCodes* redeem = l.world().FindObjectOfType<RedeemCodes>(true);
    ASSERT_NE(redeem, nullptr);
    // Checked before the balance, so an unanswered request is reported as such and not just as
    // missing coins.
    EXPECT_EQ(redeem->Pending(), 0) << "the table never came back";
    CurrencyManager* coins = l.Instance<CurrencyManager>();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->currentMoney, CurrencyManager::kStartingMoney + 500);
    ASSERT_TRUE(coins->EarnedPrompt && coins->EarnedPrompt->ActiveInHierarchy());
    EXPECT_EQ(coins->earned->text, "已获得 500 金币!");
  }
  // Kept over a restart; the same code again pays nothing.
  const Launch l = launch({"SinglePlayerButton", "RedeemButton", "RedeemCodeInput", "=SPRING500", "RedeemConfirm"});
  ASSERT_EQ(l.code, 0) << l.err;
  ASSERT_NE(l.Instance<CurrencyManager>(), nullptr);
  // A second payment would show here as the starting money plus 1000, a lost save as the starting
  // money alone.
  EXPECT_EQ(l.Instance<CurrencyManager>()->currentMoney, CurrencyManager::kStartingMoney + 500);
  // One request for each launch's confirm: the repeat was also looked up, so the unchanged balance
  // does not come from a press that went nowhere.
  EXPECT_EQ(server.Requests(), 2);
}

}  // namespace
}  // namespace soccer::journey
