/*
 * Runs the coin balance through the real menu, from the first-launch grant to match earnings,
 * grants, purchases and the integer limits. The tests change coins through CurrencyManager or the
 * CustomizationManager counters, then read the balance, the labels and the stored keys.
 * PlayerMoney in the secure store holds the balance; MS in the plain store holds the balance at
 * match start, or -1 once earnings have been announced. Restart() rebuilds the menu on the same
 * files, so what is seen after it came from storage.
 */
#include <climits>

#include "engine/ui/Text.h"
#include "MenuFixture.h"

namespace soccer::testing {
namespace {

using Currency = MenuFixture;

// With no PlayerMoney stored the manager starts from 2000, and the fallback of 0 shows that the
// key is still missing. MS at -1 is what keeps the second start quiet.
TEST_F(Currency, FirstLaunchAnnouncesTheStartingCoinsOnce) {
  StartMenu();
  EXPECT_EQ(money().currentMoney, 2000);
  EXPECT_EQ(currency.balance->text, "金币: 2000");
  EXPECT_TRUE(currency.notice->ActiveSelf());
  EXPECT_EQ(money().earned->text, "已获得 2000 金币!");
  EXPECT_EQ(prefs().GetInt("MS", 0), -1);
  EXPECT_EQ(secure().GetInt("PlayerMoney", 0), 0) << "nothing is written before the balance changes";

  Restart();
  EXPECT_FALSE(currency.notice->ActiveSelf());
  EXPECT_EQ(money().currentMoney, 2000);
}

TEST_F(Currency, CountersPayByKindOfSession) {
  struct Counter {
    void (CustomizationManager::*add)();
    const char* stat;  // nullptr: a penalty, no statistic
    int online;
  };
  const Counter counters[] = {
      {&CustomizationManager::AddGoal, "Goals", 40},
      {&CustomizationManager::AddAssist, "Assists", 30},
      {&CustomizationManager::AddPass, "Passes", 10},
      {&CustomizationManager::AddIntercerpts, "Intercepts", 15},
      {&CustomizationManager::AddGKSave, "GKSaves", 30},
      {&CustomizationManager::AddMVP, "MVP", 50},
      {&CustomizationManager::AddIntercerptTeammate, nullptr, -15},
      {&CustomizationManager::AddOwnGoal, nullptr, -20},
  };
  struct Session {
    bool single;
    int players;
    const char* name;
  };
  // Single-player has to come first: its opening goal pays 8 and so writes PlayerMoney. If the
  // lone online session led, nothing would be paid, the key would be missing and the saved-at-once
  // check would read 0 against 2000.
  const Session sessions[] = {{true, 1, "single-player"}, {false, 1, "online alone"}, {false, 3, "online with others"}};

  StartMenu();
  for (const Session& s : sessions) {
    JoinSession(s.single, s.players);
    for (const Counter& c : counters) {
      const int before = money().currentMoney;
      const int statBefore = c.stat ? secure().GetInt(c.stat, 0) : 0;
      (cm().*c.add)();
      // A lone online player matches neither branch below and gets 0. The online rates divide
      // evenly by five, so 40 becomes 8 and 15 becomes 3 with nothing lost to integer division.
      int expected = 0;
      if (!s.single && s.players >= 2) {
        expected = c.online;
      } else if (s.single && c.stat) {
        expected = c.online / 5;  // penalties are waived in single-player
      }
      EXPECT_EQ(money().currentMoney - before, expected) << s.name << " " << (c.stat ? c.stat : "penalty");
      EXPECT_EQ(secure().GetInt("PlayerMoney", 0), money().currentMoney) << "saved at once";
      if (c.stat) {
        // Statistics are stricter than coins: a single-player goal pays 8 but leaves the Goals
        // count where it was.
        EXPECT_EQ(secure().GetInt(c.stat, 0) - statBefore, !s.single && s.players >= 2 ? 1 : 0) << s.name << c.stat;
      }
    }
  }
  // The balance label follows every change.
  EXPECT_EQ(currency.balance->text, "金币: " + std::to_string(money().currentMoney));
}

TEST_F(Currency, MatchEarningsAreAnnouncedAtTheNextMenu) {
  StartMenu();
  currency.notice->SetActive(false);
  // StartMatch notes the balance in MS, and the next menu announces the difference: 2000 + 40 + 30
  // gives 2070, less 2000 is 70.
  money().StartMatch();
  EXPECT_EQ(prefs().GetInt("MS", 0), 2000);
  JoinSession(false, 4);
  cm().AddGoal();
  cm().AddAssist();
  EXPECT_FALSE(currency.notice->ActiveSelf()) << "nothing is announced during the match";

  Restart();
  EXPECT_TRUE(currency.notice->ActiveSelf());
  EXPECT_EQ(money().earned->text, "已获得 70 金币!");
  EXPECT_EQ(prefs().GetInt("MS", 0), -1);
  EXPECT_EQ(secure().GetInt("Goals", 0), 1);
  EXPECT_EQ(cm().curOVR, 8) << "2.5 × √(5 + 4) = 7.5, the half going to the even 8";
}

TEST_F(Currency, AMatchThatCostsCoinsShowsNothingUntilTheNextStart) {
  StartMenu();
  money().StartMatch();
  JoinSession(false, 2);
  // The own goal takes 20, leaving 1980. That is below the noted 2000, so the menu has no gain to
  // announce, and the old mark stays until StartMatch overwrites it.
  cm().AddOwnGoal();
  Restart();
  EXPECT_FALSE(currency.notice->ActiveSelf());
  EXPECT_EQ(prefs().GetInt("MS", 0), 2000) << "a loss leaves the start balance in place";
  money().StartMatch();
  EXPECT_EQ(prefs().GetInt("MS", 0), 1980);
}

TEST_F(Currency, AGrantIsAnnouncedAtOnceWithItsAmount) {
  StartMenu();
  currency.notice->SetActive(false);
  // A grant shows its own amount without a match having started, and the restart must not announce
  // it again.
  money().AddMoneyCode(500);
  EXPECT_TRUE(currency.notice->ActiveSelf());
  EXPECT_EQ(money().earned->text, "已获得 500 金币!");
  EXPECT_EQ(money().currentMoney, 2500);
  Restart();
  EXPECT_EQ(money().currentMoney, 2500);
  EXPECT_FALSE(currency.notice->ActiveSelf());
}

TEST_F(Currency, SpendingNeedsTheWholePrice) {
  StartMenu();
  EXPECT_FALSE(money().SpendMoney(2001));
  EXPECT_EQ(money().currentMoney, 2000);
  EXPECT_TRUE(money().SpendMoney(2000));
  EXPECT_EQ(money().currentMoney, 0);
  EXPECT_EQ(currency.balance->text, "金币: 0");
  // The stored 0 has to be told apart from a missing key, or a player who spent everything would
  // get the starting 2000 back.
  Restart();
  EXPECT_EQ(money().currentMoney, 0);
}

TEST_F(Currency, TheBalanceHoldsAtTheIntLimits) {
  StartMenu();
  // Sums clamp instead of wrapping: 2000 + INT_MAX stays at INT_MAX. INT_MAX + INT_MIN fits and
  // gives -1, and adding INT_MIN once more stops at INT_MIN.
  money().AddMoney(INT_MAX);
  EXPECT_EQ(money().currentMoney, INT_MAX);
  money().AddMoneyCode(INT_MAX);
  EXPECT_EQ(money().currentMoney, INT_MAX);
  money().AddMoney(INT_MIN);
  EXPECT_EQ(money().currentMoney, -1);
  money().AddMoney(INT_MIN);
  EXPECT_EQ(money().currentMoney, INT_MIN);
  EXPECT_FALSE(money().SpendMoney(1));
}

TEST_F(Currency, CountersWithoutASessionCountNothingAndSaySo) {
  StartMenu();
  cm().AddGoal();
  EXPECT_EQ(money().currentMoney, 2000);
  EXPECT_EQ(secure().GetInt("Goals", 0), 0);
  EXPECT_TRUE(world().log().Contains(LogLevel::Warning, "without a running session"));
}

TEST_F(Currency, CoinsEarnedWithNoManagerInTheSceneAreKept) {
  StartMenu();
  currency.notice->SetActive(false);
  // From here until Restart(), money() must not be called, because it dereferences the pointer to
  // the destroyed manager.
  world().Destroy(money().gameObject());
  world().Step(kFrame);
  ASSERT_EQ(CurrencyManager::Instance(), nullptr);
  JoinSession(false, 2);
  cm().AddPass();
  // The pass pays 10 straight into the store and this call adds 200, so the balance is 2210 while
  // the notice names just the 200.
  CurrencyManager::AddToStoredBalance(world(), 200, true);
  Restart();
  EXPECT_EQ(money().currentMoney, 2210);
  EXPECT_EQ(money().earned->text, "已获得 200 金币!");
}

}  // namespace
}  // namespace soccer::testing

namespace soccer::testing {
namespace {

// Two copies of the game on the same saves, each with its own menu: what
// either earns adds up, and a purchase is paid from the stored balance, not
// from what the buying copy last read.
TEST_F(Currency, TwoCopiesOnTheSameSavesEarnAndSpendFromOneBalance) {
  StartMenu();
  World other;
  other.log().SetEcho(false);
  // The shared directory is set before the second menu is built, so both managers start from the
  // same files.
  other.Service<Application>().SetDataDirectory(dir());
  Canvas& otherCanvas = UiBuilder::AddCanvas(other, "Menu");
  const CurrencyScreen::Built second = CurrencyScreen::Build(other, otherCanvas.transform());
  other.Step(kFrame);
  CurrencyManager& b = *second.manager;
  ASSERT_EQ(b.currentMoney, 2000);

  money().AddMoney(40);
  // This manager last read 2000, yet adding 30 gives 2070, because the sum starts from the stored
  // 2040.
  b.AddMoney(30);
  EXPECT_EQ(b.currentMoney, 2070);
  EXPECT_EQ(second.balance->text, "金币: 2070");
  EXPECT_TRUE(money().SpendMoney(2070));  // this copy last saw 2040, the store holds 2070
  EXPECT_EQ(money().currentMoney, 0);
  EXPECT_FALSE(b.SpendMoney(1));  // that copy still shows 2070; the store has nothing left
  EXPECT_EQ(b.currentMoney, 0);
  EXPECT_EQ(second.balance->text, "金币: 0");
  Restart();
  EXPECT_EQ(money().currentMoney, 0);
}

}  // namespace
}  // namespace soccer::testing
