/*
 * Plays visits to the menu against the local advert provider and checks when an advert is loaded,
 * shown and paid for. SetUp registers a scene that LoadMenu then loads again and again, while the
 * ad manager from the first load lives on with its provider and its adShowed mark. A show request
 * with nothing loaded starts a load, so the tests let advertLoadSeconds pass before they ask
 * again. Run moves the clock on, with the waits taken from the same settings the manager was
 * given.
 */
#include "engine/scene/SceneRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/AdManager.h"
#include "game/menus/AdvertLocalProvider.h"
#include "game/progression/GameSettings.h"
#include "game/progression/MenuFixture.h"

namespace soccer::testing {
namespace {

// The menu scene as far as adverts go: the run's ad manager (kept across
// loads), a currency manager, and the menu's first-frame interstitial request.
class Advert : public MenuFixture {
 protected:
  void SetUp() override {
    World& w = NewWorld();
    settings = GameSettings::Load(w);
    // Runs on each load of scene 0, so currency points at the latest screen and AdManager::Create
    // is called again beside the kept manager. The notice starts hidden, so finding it active
    // later means a reward was announced.
    w.scenes().Register(0, "Menu", [this](World& world) {
      Canvas& c = UiBuilder::AddCanvas(world, "Menu");
      currency = CurrencyScreen::Build(world, c.transform());
      currency.notice->SetActive(false);
      AdManager::Create(world, settings);
    });
  }
  void LoadMenu(bool askForInterstitial = true) {
    world().LoadScene(0);
    world().Step(kFrame);
    if (askForInterstitial) world().GetInstance<AdManager>()->ShowAd();
  }
  AdManager& ads() { return *world().GetInstance<AdManager>(); }
  // The cast is unchecked: it holds only while the manager's provider is the local one.
  AdvertLocalProvider& local() { return *static_cast<AdvertLocalProvider*>(ads().provider); }
  bool Showing() { return local().Panel()->ActiveInHierarchy(); }
  bool Close() { return ui().Click(*local().CloseButton()); }

  GameSettings settings;
};

TEST_F(Advert, TheFirstMenuOnlyLoadsTheNextShows) {
  LoadMenu();
  EXPECT_EQ(prefs().GetInt("Review", 0), 1);
  EXPECT_EQ(local().StateOf(AdvertKind::Interstitial), AdvertLocalProvider::State::Loading);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(ads().adShowed, 0);

  Run(settings.advertLoadSeconds);
  EXPECT_TRUE(local().IsLoaded(AdvertKind::Interstitial));
  LoadMenu();
  EXPECT_TRUE(Showing());
  EXPECT_EQ(ads().adShowed, 1);
  EXPECT_EQ(prefs().GetInt("Review", 0), 2);

  // The close button comes after a moment; closing loads the next one.
  EXPECT_FALSE(local().CloseButton()->gameObject().ActiveSelf());
  Run(settings.interstitialCloseAfterSeconds + 0.1f);
  ASSERT_TRUE(Close());
  EXPECT_FALSE(Showing());
  EXPECT_EQ(local().StateOf(AdvertKind::Interstitial), AdvertLocalProvider::State::Loading);
  EXPECT_EQ(world().log().Count(LogLevel::Error), 0u) << "every call by name resolves";
}

TEST_F(Advert, OneInterstitialPerMatch) {
  LoadMenu();
  Run(settings.advertLoadSeconds);
  LoadMenu();
  ASSERT_TRUE(Showing());
  Run(settings.interstitialCloseAfterSeconds + 0.1f);
  ASSERT_TRUE(Close());
  // The next advert is ready before the menu returns, so what keeps it hidden is adShowed still
  // being 1, not an unfinished load.
  Run(settings.advertLoadSeconds);

  LoadMenu();  // back to the menu without playing
  EXPECT_FALSE(Showing());
  EXPECT_EQ(prefs().GetInt("Review", 0), 2) << "an unarmed manager does not count";

  ads().adShowed = 0;  // the local footballer was spawned: a match was played
  LoadMenu();
  EXPECT_TRUE(Showing());
  EXPECT_EQ(prefs().GetInt("Review", 0), 3);
}

TEST_F(Advert, TheManagerSurvivesSceneLoadsAndCopiesRemoveThemselves) {
  LoadMenu(false);
  AdManager* first = world().GetInstance<AdManager>();
  LoadMenu(false);
  LoadMenu(false);
  EXPECT_EQ(world().GetInstance<AdManager>(), first);
  world().Step(kFrame);
  EXPECT_EQ(world().FindObjectsOfType<AdManager>(true).size(), 1u);
  EXPECT_EQ(world().FindObjectsOfType<AdvertLocalProvider>(true).size(), 1u);
}

TEST_F(Advert, ARewardedAdvertWatchedToTheEndPaysTwoHundredOnce) {
  LoadMenu(false);
  ads().ShowRewardedAd();  // nothing loaded yet: only loads
  EXPECT_FALSE(Showing());
  Run(settings.advertLoadSeconds);

  // Two rounds expose a doubled reward handler: the balance goes 2000, 2200, 2400, while a second
  // subscription left over from round one would make the last 2600.
  for (int round = 1; round <= 2; ++round) {
    ads().ShowRewardedAd();
    ASSERT_TRUE(Showing());
    Run(settings.rewardedSeconds - 0.5f);
    EXPECT_EQ(money().currentMoney, 2000 + 200 * (round - 1)) << "not yet earned";
    Run(0.5f);
    EXPECT_EQ(money().currentMoney, 2000 + 200 * round) << "earned once, however often it was subscribed";
    EXPECT_TRUE(currency.notice->ActiveSelf());
    EXPECT_EQ(money().earned->text, "已获得 200 金币!");
    currency.notice->SetActive(false);
    ASSERT_TRUE(Close());
    Run(settings.advertLoadSeconds);  // closing loads the next one
  }
}

TEST_F(Advert, ClosingARewardedAdvertEarlyPaysNothing) {
  LoadMenu(false);
  ads().ShowRewardedAd();
  Run(settings.advertLoadSeconds);
  ads().ShowRewardedAd();
  Run(1.0f);
  ASSERT_TRUE(Close());
  // A full advert length after the early close shows that the reward clock does not run on behind
  // the closed panel.
  Run(settings.rewardedSeconds);
  EXPECT_EQ(money().currentMoney, 2000);
  EXPECT_FALSE(currency.notice->ActiveSelf());
}

}  // namespace
}  // namespace soccer::testing
