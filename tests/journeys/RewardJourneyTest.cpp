// Coins given for an advert and for a review are the player's to keep.

#include "engine/prefs/PlayerPrefs.h"
#include "game/input/Options.h"
#include "game/menus/AdManager.h"
#include "game/progression/CurrencyManager.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

int Coins(const Launch& l) {
  const CurrencyManager* m = l.Instance<CurrencyManager>();
  return m ? m->currentMoney : -1;
}

TEST_F(JourneyTest, AWatchedRewardedAdvertPaysAndThePayKeeps) {
  {
    // The first press asks for an advert to load, and the next one shows it.
    // It plays its full length; the run closes it once it may.
    const Launch l = Play(FirstVisit({"RewardedAdButton", "@2", "RewardedAdButton"}), 12.0);
    ASSERT_EQ(l.code, 0) << l.err;
    EXPECT_EQ(Coins(l), CurrencyManager::kStartingMoney + AdManager::kRewardCoins);
  }
  const Launch l = Play({"SinglePlayerButton"});
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_EQ(Coins(l), CurrencyManager::kStartingMoney + AdManager::kRewardCoins);
}

TEST_F(JourneyTest, TheReviewRewardSurvivesAMatchAndARestart) {
  // Each visit to the arena counts towards the review request.
  int launches = 0;
  for (;;) {
    const Launch l = Play(launches == 0 ? FirstVisit() : std::vector<std::string>{"SinglePlayerButton"}, 1.0);
    ASSERT_EQ(l.code, 0) << l.err;
    if (l.world().Service<PlayerPrefs>().GetInt("Review", 0) >= Options::kReviewAtCount - 1) break;
    ASSERT_LT(++launches, Options::kReviewAtCount) << "the review count does not grow";
  }
  {
    // The request shows by itself. Then a whole match: every goal's save
    // writes the live balance back to the store, so the grant must be in it.
    const Launch l =
        Play({"SinglePlayerButton", "Rate", "EarnedPrompt/OK", "SinglePlayerButton"}, 900.0, /*autopilot=*/true);
    ASSERT_EQ(l.code, 0) << l.err;
    ASSERT_FALSE(Events("goal").empty());
    ASSERT_EQ(Events("end").size(), 1u);
    EXPECT_GT(Coins(l), CurrencyManager::kStartingMoney + 1000);  // the grant and what the match paid
  }
  const int kept = [&] {
    const Launch l = Play({"SinglePlayerButton"});
    EXPECT_EQ(l.code, 0) << l.err;
    return Coins(l);
  }();
  EXPECT_GT(kept, CurrencyManager::kStartingMoney + 1000);
}

// Every spawn into a match re-arms the interstitial, so each return to the
// menu after a single-player match shows one and counts towards the review.
TEST_F(JourneyTest, EverySinglePlayerMatchCountsTowardsTheReview) {
  // Two whole matches in one run: the menu start after the first shows the
  // interstitial that loaded meanwhile; the one after the second must too.
  const Launch l = Play(FirstVisit({"SinglePlayerButton", "EarnedPrompt/OK", "SinglePlayerButton"}), 1900.0,
                        /*autopilot=*/true);
  ASSERT_EQ(l.code, 0) << l.err;
  ASSERT_EQ(Events("end").size(), 2u) << "two matches were not played";
  ASSERT_EQ(Events("left").size(), 2u);
  // The run's first menu start, then one after each match: an advert that
  // has played counts again only once a spawn has re-armed it.
  EXPECT_EQ(l.world().Service<PlayerPrefs>().GetInt("Review", 0), 3);
}

}  // namespace
}  // namespace soccer::journey
