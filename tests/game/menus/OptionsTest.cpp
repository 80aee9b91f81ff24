/*
 * Starts the options screen in one new world after another and checks what it applies to display,
 * quality and frame rate, and what it keeps in the preferences. The stores outlast the worlds, so
 * a value written before Open, or during an earlier one, is what the next start finds. Defaults
 * and repairs happen at start-up; finished edits, toggles and drop-down choices are stored at
 * once. Some tests follow the review request and the coins granted through the currency screen.
 */
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/input/Options.h"
#include "game/progression/GameSettings.h"
#include "game/progression/screens/OptionsScreen.h"
#include "game/progression/MenuFixture.h"

namespace soccer::testing {
namespace {

class OptionsTest : public MenuFixture {
 protected:
  // The menu scene with the options screen, opened as the player would.
  void Open(bool ios = false, bool beta = false) {
    // A new world stands for a restart of the game, so calling Open twice checks what was kept.
    // The platform flags have to be set before Build receives the settings. The first step starts
    // the screen while it is closed, the second runs it open.
    World& w = NewWorld();
    canvas = &UiBuilder::AddCanvas(w, "Menu");
    currency = CurrencyScreen::Build(w, canvas->transform());
    currency.notice->SetActive(false);
    GameSettings settings = GameSettings::Load(w);
    settings.isIOS = ios;
    settings.isBeta = beta;
    screen = OptionsScreen::Build(w, canvas->transform(), settings);
    w.Step(kFrame);
    screen.root->SetActive(true);
    w.Step(kFrame);
  }
  Options& options() { return *screen.options; }
  Screen& display() { return world().Service<Screen>(); }
  int Quality() { return world().Service<QualitySettings>().GetQualityLevel(); }
  void Type(InputField& field, const std::string& text) {
    ui().Focus(&field);
    // Without this the typed text would join what the field already shows, such as the 3 put there
    // at start-up.
    field.SetText("");
    field.ProcessTyped(text);
    ui().Focus(nullptr);  // ends the edit
  }

  OptionsScreen::Built screen;
};

TEST_F(OptionsTest, FirstLaunchDefaults) {
  World& w = NewWorld();
  // A value other than the expected 60, so the check below proves that start-up sets the frame
  // rate.
  w.Service<Application>().targetFrameRate = 30;
  canvas = &UiBuilder::AddCanvas(w, "Menu");
  currency = CurrencyScreen::Build(w, canvas->transform());
  screen = OptionsScreen::Build(w, canvas->transform(), GameSettings::Load(w));
  // The screen is never opened: the defaults hold from the first frame all the same.
  w.Step(kFrame);
  ASSERT_FALSE(screen.root->ActiveSelf());

  EXPECT_EQ(w.Service<Application>().targetFrameRate, 60);
  EXPECT_EQ(secure().GetFloat("SensX", 0), 3.0f);
  EXPECT_EQ(secure().GetFloat("SensY", 0), 3.0f);
  EXPECT_EQ(options().inputfieldX->GetText(), "3");
  EXPECT_EQ(options().inputfieldY->GetText(), "3");
  EXPECT_EQ(display().CurrentResolution(), (Resolution{1280, 720, 0}));
  EXPECT_FALSE(display().FullScreen()) << "the size is applied, the window keeps its mode";
  EXPECT_EQ(prefs().GetInt("ResolutionIndex", -1), 2);
  // The stored number runs opposite to the toggle: 0 while shadows are on, 1 once they are
  // switched off, and the quality level takes the same number. Reading with -1 as the default
  // tells a stored 0 from a missing key.
  EXPECT_EQ(prefs().GetInt("ShadowsEnabled", -1), 0);
  EXPECT_TRUE(options().shadowsToggle->IsOn());
  EXPECT_EQ(Quality(), 0);
  EXPECT_TRUE(w.Service<QualitySettings>().ShadowsEnabled());
  ASSERT_EQ(options().resolutionDropdown->Options().size(), 3u);
  EXPECT_EQ(options().resolutionDropdown->Options()[0].text, "低 (640x360)");
  EXPECT_EQ(options().resolutionDropdown->Options()[1].text, "中 (960x540)");
  EXPECT_EQ(options().resolutionDropdown->captionText()->text, "高 (1280x720)");
  EXPECT_FALSE(options().showReviewPrompt->ActiveSelf());
}

TEST_F(OptionsTest, ShadowsAndResolutionAreKept) {
  Open();
  ASSERT_TRUE(ui().Click(*options().shadowsToggle));
  EXPECT_EQ(prefs().GetInt("ShadowsEnabled", -1), 1);
  EXPECT_EQ(Quality(), 1);
  options().resolutionDropdown->Choose(0);
  EXPECT_EQ(display().CurrentResolution(), (Resolution{640, 360, 0}));
  EXPECT_EQ(prefs().GetInt("ResolutionIndex", -1), 0);

  Open();
  EXPECT_FALSE(options().shadowsToggle->IsOn());
  EXPECT_EQ(Quality(), 1);
  EXPECT_EQ(display().CurrentResolution(), (Resolution{640, 360, 0}));
  EXPECT_EQ(options().resolutionDropdown->Value(), 0);
  EXPECT_EQ(options().resolutionDropdown->captionText()->text, "低 (640x360)");
}

TEST_F(OptionsTest, LettersAsSensitivityStoreZeroAndAreRepairedNextTime) {
  Open();
  Type(*options().inputfieldX, "abc");
  Type(*options().inputfieldY, "2.5");
  EXPECT_EQ(secure().GetFloat("SensX", -1), 0.0f);
  EXPECT_EQ(secure().GetFloat("SensY", -1), 2.5f);

  // SensX is 0 and SensY 2.5 here; the zero alone makes start-up put both back to 3, so the usable
  // vertical value is lost too.
  Open();
  EXPECT_EQ(options().inputfieldX->GetText(), "3");
  EXPECT_EQ(options().inputfieldY->GetText(), "3") << "a zero horizontal value resets both";

  Type(*options().inputfieldX, "0.75");
  Type(*options().inputfieldY, "-1e1");  // no range is enforced
  Open();
  EXPECT_EQ(options().sensX, 0.75f);
  EXPECT_EQ(options().inputfieldY->GetText(), "-10");
}

TEST_F(OptionsTest, TheReviewRequestComesOnceAtACountOfFive) {
  NewWorld();
  prefs().SetInt("Review", 4);
  Open();
  EXPECT_FALSE(options().showReviewPrompt->ActiveSelf());
  EXPECT_EQ(prefs().GetInt("Review", 0), 4);

  prefs().SetInt("Review", 5);
  Open();
  EXPECT_TRUE(options().showReviewPrompt->ActiveSelf());
  // The count drops far below zero once the request is up: from -10000 it takes 10005 more counts
  // to reach five again.
  EXPECT_EQ(prefs().GetInt("Review", 0), -10000);
  const int before = money().currentMoney;
  ASSERT_TRUE(ui().Click(*world().Find("Rate")->GetComponent<Button>()));
  EXPECT_FALSE(options().showReviewPrompt->ActiveSelf());
  EXPECT_EQ(money().currentMoney, before + 1000);
  EXPECT_EQ(money().earned->text, "已获得 1000 金币!");
  EXPECT_EQ(world().Service<Application>().OpenedURLs().back(), GameSettings::Load(world()).androidStoreURL);

  Open();
  EXPECT_FALSE(options().showReviewPrompt->ActiveSelf());
}

TEST_F(OptionsTest, IOSBuildsHaveNoResolutionChoice) {
  Open(true);
  EXPECT_FALSE(options().resolutionDropdown->gameObject().ActiveSelf());
  EXPECT_FALSE(display().TakePendingRequest().has_value()) << "the screen is left as it is";
  EXPECT_FALSE(prefs().HasKey("ResolutionIndex"));
  options().ReviewGame();
  EXPECT_EQ(world().Service<Application>().OpenedURLs().back(), GameSettings::Load(world()).iosStoreURL);
}

TEST_F(OptionsTest, BetaBuildsGrantCoinsAtEveryStart) {
  // The balance begins at 2000 and each start adds 20000: 22000, then 42000, since coins are kept
  // between worlds.
  Open(false, true);
  EXPECT_EQ(money().currentMoney, 22000);
  Open(false, true);
  EXPECT_EQ(money().currentMoney, 42000);
}

TEST_F(OptionsTest, ADamagedResolutionIndexFallsBackToTheHighest) {
  NewWorld();
  // Three sizes give the indexes 0 to 2, so 7 has no entry; start-up applies the last one, writes
  // 2 over the bad value and logs a warning.
  prefs().SetInt("ResolutionIndex", 7);
  Open();
  EXPECT_EQ(display().CurrentResolution(), (Resolution{1280, 720, 0}));
  EXPECT_EQ(prefs().GetInt("ResolutionIndex", -1), 2);
  EXPECT_TRUE(world().log().Contains(LogLevel::Warning, "No resolution 7"));
}

}  // namespace
}  // namespace soccer::testing
