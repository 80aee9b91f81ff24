// Single player, entered from the menus the way a player does.

#include "engine/prefs/PlayerPrefs.h"
#include "game/arena/ArenaScenes.h"
#include "game/match/GameManager.h"
#include "game/menus/AdManager.h"
#include "engine/ui/Text.h"
#include "game/player/Player.h"
#include "game/progression/CurrencyManager.h"
#include "journeys/Journey.h"
#include "net/NetworkRunner.h"

namespace soccer::journey {
namespace {

// A match under way on the single-player arena: the match start was taken
// (the earned-coins notice counts from it) and the footballer is in.
void ExpectSinglePlayerMatch(const Launch& l) {
  ASSERT_EQ(l.code, 0) << l.err;
  NetworkRunner* runner = NetworkRunner::Find(l.world());
  ASSERT_NE(runner, nullptr) << "no session";
  EXPECT_EQ(runner->GameMode(), GameMode::Single);
  EXPECT_NE(l.world().Service<PlayerPrefs>().GetInt(CurrencyManager::START_KEY, -1), -1);
  GameManager* gm = l.Instance<GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->localPlayer && gm->localPlayer->IsSpawned());
  EXPECT_EQ(l.world().ActiveScene(), ArenaScenes::kSinglePlayerArena);
  EXPECT_TRUE(gm->GameStarted) << "the kick-off never came";
}

TEST_F(JourneyTest, SinglePlayerFromTheMainMenuStartsTheMatch) {
  ExpectSinglePlayerMatch(Play(FirstVisit({"SinglePlayerButton"})));
}

TEST_F(JourneyTest, SinglePlayerFromTheOnlineMenuStartsTheMatch) {
  ExpectSinglePlayerMatch(Play({"OnlineButton", "EarnedPrompt/OK", "SinglePlayerButton"}, 6.0));
}

TEST_F(JourneyTest, ALeftoverRetryDoesNotTurnSinglePlayerIntoAQuickMatch) {
  {
    // An earlier run that ended while a quick match was being retried.
    const Launch l = Play(FirstVisit(), 1.0);
    l.world().Service<PlayerPrefs>().SetInt("Retry", 2);
  }
  ExpectSinglePlayerMatch(Play({"SinglePlayerButton", "SinglePlayerButton"}, 6.0));
}

}  // namespace
}  // namespace soccer::journey

namespace soccer::journey {
namespace {

// A whole match as a player plays it (the bot controller at the controls),
// from the main menu to the notice of what it earned.
TEST_F(JourneyTest, ASinglePlayerMatchFromKickOffToTheEarnedCoins) {
  const Launch l = Play(FirstVisit({"SinglePlayerButton"}), 900.0, /*autopilot=*/true);
  ASSERT_EQ(l.code, 0) << l.err;
  const auto goals = Events("goal");
  const auto ends = Events("end");
  ASSERT_GE(goals.size(), 5u);
  ASSERT_EQ(ends.size(), 1u) << "the match never ended";
  // Every goal, assist or own-goal notice stays four seconds.
  for (const auto& n : Events("notice")) {
    const std::string text = n.value("text", "");
    if (text.rfind("进球 +400", 0) == 0 || text.rfind("助攻 +300", 0) == 0) {
      EXPECT_EQ(n.value("seconds", 0.0), 4.0) << text;
    }
  }
  ASSERT_FALSE(Events("left").empty()) << "the game never went back to the menu";
  // Back at the menu, the notice tells what the match paid.
  CurrencyManager* coins = l.Instance<CurrencyManager>();
  ASSERT_NE(coins, nullptr);
  const int gain = coins->currentMoney - CurrencyManager::kStartingMoney;
  ASSERT_GT(gain, 0) << "the match paid nothing";
  ASSERT_TRUE(coins->EarnedPrompt && coins->EarnedPrompt->ActiveInHierarchy()) << "no earned-coins notice";
  EXPECT_EQ(coins->earned->text, "已获得 " + std::to_string(gain) + " 金币!");
}

}  // namespace
}  // namespace soccer::journey
