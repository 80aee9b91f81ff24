// Single player, entered from the menus the way a player does.

#include "engine/prefs/PlayerPrefs.h"
#include "game/arena/ArenaScenes.h"
#include "game/match/GameManager.h"
#include "game/menus/AdManager.h"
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
