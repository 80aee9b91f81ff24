/*
 * Pins down which keys the menus write, which store each belongs to and what survives a restart or
 * a damaged file. StartEverything() builds all the progression screens, opens customization and
 * options and requests the ad, so that their start-up writes have happened before a test looks.
 * Plain settings and one-time marks live in PlayerPrefs, while coins, statistics and appearance
 * live in SecurePlayerPrefs. Key names and default values here are the save format, so changing
 * one affects existing saves.
 */
#include <fstream>

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/input/Options.h"
#include "game/menus/AdManager.h"
#include "game/progression/GameSettings.h"
#include "game/progression/screens/ProgressionScreens.h"
#include "MenuFixture.h"

namespace soccer::testing {
namespace {

// The whole menu of these parts: coins, customization, unlock prompt,
// options (opened) and the run's ad manager asking for its interstitial.
class StoredValues : public MenuFixture {
 protected:
  // The built screens are copied into the fixture's members because cm(), money() and the tests
  // reach them there. The second step gives the screens just opened a frame to start and write
  // their first values.
  void StartEverything() {
    World& w = NewWorld();
    canvas = &UiBuilder::AddCanvas(w, "Menu");
    const ProgressionScreens::Built built = ProgressionScreens::Build(w, canvas->transform());
    currency = built.currency;
    custom = built.customization;
    options = built.options;
    prompt = built.unlockPrompt;
    w.Step(kFrame);
    built.ads->ShowAd();              // the game menu's first frame
    custom.root->SetActive(true);     // the player opens both screens
    options.root->SetActive(true);
    w.Step(kFrame);
  }
  // Filled by StartEverything() alone. After StartMenu() or NewWorld() it is empty or points into
  // a World that is gone.
  OptionsScreen::Built options;
};

TEST_F(StoredValues, FirstLaunch) {
  StartEverything();
  struct IntKey {
    bool secure;
    const char* key;
    bool stored;
    int value;  // what is stored, or what the game's read (with its default) gives
    int fallback;
  };
  // Where stored is false, the value simply repeats the fallback. SelectedSkills and
  // SelectedAbilities are such rows: this menu's toggles start off, so the first-launch clearing
  // has nothing to change or save. Glasses must be stored, because -1 means no pair while its
  // fallback 0 is the first pair.
  const IntKey ints[] = {
      {false, "MS", true, -1, 0},  // the starting coins were announced
      {false, "Reset", true, 1, 0},
      {false, "GlassesSet", true, 1, 0},
      {false, "ResolutionIndex", true, 2, 2},
      {false, "ShadowsEnabled", true, 0, 0},
      {false, "Review", true, 1, 0},
      {true, "PlayerMoney", false, 2000, 2000},
      {true, "Goals", false, 0, 0},
      {true, "Passes", false, 0, 0},
      {true, "Assists", false, 0, 0},
      {true, "Intercepts", false, 0, 0},
      {true, "GKSaves", false, 0, 0},
      {true, "MVP", false, 0, 0},
      {true, "SelectedAbilities", false, 0, 0},
      {true, "SelectedSkills", false, 0, 0},
      {true, "SelectedHairIndex", true, 0, 0},
      {true, "SkinColor", true, 0, 0},
      {true, "Glasses", true, -1, 0},
  };
  for (const IntKey& k : ints) {
    // The cast gives both branches the common base type; the two store classes could not otherwise
    // meet in one conditional expression.
    PreferenceStore& store = k.secure ? static_cast<PreferenceStore&>(secure()) : prefs();
    EXPECT_EQ(store.HasKey(k.key), k.stored) << k.key;
    EXPECT_EQ(store.GetInt(k.key, k.fallback), k.value) << k.key;
  }
  // The fallback differs from the expected 0, so a missing key would show.
  EXPECT_EQ(prefs().GetFloat("Gradient", -1.0f), 0.0f);
  EXPECT_EQ(secure().GetString("HairColor"), "373737");
  // Read with its default, so this holds whether or not the second colour has been stored.
  EXPECT_EQ(secure().GetString("HairColor2", "373737"), "373737");
  EXPECT_EQ(secure().GetString("SelectedCelebrations"), "0,1,2");
  EXPECT_FALSE(secure().HasKey("UnlockedItems"));
  EXPECT_EQ(secure().GetFloat("SensX", 0), 3.0f);
  EXPECT_EQ(secure().GetFloat("SensY", 0), 3.0f);
  // The two stores keep to their own keys.
  for (const char* plainOnly : {"MS", "Reset", "Gradient", "GlassesSet", "ResolutionIndex", "ShadowsEnabled", "Review"})
    EXPECT_FALSE(secure().HasKey(plainOnly)) << plainOnly;
  for (const char* secureOnly : {"PlayerMoney", "SelectedHairIndex", "HairColor", "SkinColor", "Glasses", "SensX"})
    EXPECT_FALSE(prefs().HasKey(secureOnly)) << secureOnly;
}

TEST_F(StoredValues, EveryChoiceSurvivesARestart) {
  StartEverything();
  currency.notice->SetActive(false);
  // Statistics count only in an online session with at least two players, so a smaller one would
  // leave the goal, pass and MVP at 0.
  JoinSession(false, 2);
  cm().AddGoal();
  cm().AddPass();
  cm().AddMVP();
  cm().hairToggles[1]->SetIsOn(true);
  cm().hexColorInput->SetText("#10ab20");
  Run(0.1f);
  // The hex field edits the selected slot, so the first text ends up in color1 and this second one
  // in color2.
  cm().SelectCurHairColorSlot(1);
  cm().hexColorInput->SetText("#FFEEDD");
  Run(0.1f);
  cm().gradientSlider->SetValue(0.3f);
  cm().SetSkinColor(6);
  cm().CelebrationsToggles[2]->SetIsOn(false);
  cm().glassesToggles[1]->SetIsOn(true);
  cm().skillToggles[3].toggle->SetIsOn(true);
  cm().abilityToggles[8].toggle->SetIsOn(true);
  // A price of 0 succeeds and leaves the balance alone.
  ASSERT_TRUE(money().SpendMoney(0));
  options.options->shadowsToggle->SetIsOn(false);
  options.options->resolutionDropdown->Choose(1);
  options.options->inputfieldX->SetText("1.5");
  options.options->UpdateNewSens();
  // Kept as a number because the next StartEverything() replaces the manager. It is 2000 + 40 + 10
  // + 50 = 2100.
  const int coins = money().currentMoney;

  StartEverything();
  EXPECT_EQ(money().currentMoney, coins);
  EXPECT_EQ(cm().goals, 1);
  EXPECT_EQ(cm().passes, 1);
  EXPECT_EQ(cm().mvps, 1);
  // The weights are 5 for the goal, 1 for the pass and 10 for the MVP, which sum to 16; the root
  // is 4 and the rating 10.
  EXPECT_EQ(cm().curOVR, Mathf::RoundToInt(2.5f * std::sqrt(16.0f)));
  EXPECT_EQ(cm().selectedHairIndex, 1);
  EXPECT_EQ(cm().color1, *Color::ParseHtml("#10AB20"));
  EXPECT_EQ(cm().color2, *Color::ParseHtml("#FFEEDD"));
  EXPECT_FLOAT_EQ(cm().gradientSlider->Value(), 0.3f);
  EXPECT_EQ(cm().curSkinIndex, 6);
  // Celebrations 0, 1 and 2 are chosen by default and the last was switched off above.
  EXPECT_EQ(cm().GetSelectedCelebrations(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(cm().glassesToggles[1]->IsOn());
  EXPECT_TRUE(cm().skillToggles[3].toggle->IsOn());
  EXPECT_TRUE(cm().abilityToggles[8].toggle->IsOn());
  EXPECT_FALSE(options.options->shadowsToggle->IsOn());
  EXPECT_EQ(options.options->resolutionDropdown->Value(), 1);
  EXPECT_EQ(options.options->inputfieldX->GetText(), "1.5");
  // The count rises by one with each StartEverything(), and this was the second.
  EXPECT_EQ(prefs().GetInt("Review", 0), 2);
}

TEST_F(StoredValues, ADamagedStoreFileIsSaidAndCostsNoCoinsItDoesNotHold) {
  StartMenu();
  money().AddMoney(750);
  cm().SetSkinColor(4);
  // The path is copied while the store is alive, because NewWorld() destroys the store.
  const std::filesystem::path plain = prefs().FilePath();
  ASSERT_FALSE(plain.empty());
  // Damage has to be done between two Worlds: the old one no longer holds the file, and the menu
  // started afterwards opens it already broken.
  NewWorld();  // closes the files
  {
    std::ofstream out(plain, std::ios::binary | std::ios::trunc);
    out << "this is not a database, it is a broken disk block";
  }
  StartMenu();
  EXPECT_TRUE(world().log().Contains(LogLevel::Warning, "is damaged"));
  EXPECT_EQ(money().currentMoney, 2750) << "coins live in the secure store";
  EXPECT_EQ(cm().curSkinIndex, 4);
  // The plain store starts again: the first-launch settings come back, and
  // the balance is announced as if new, which loses nothing.
  EXPECT_EQ(prefs().GetInt("GlassesSet", 0), 1);
  EXPECT_TRUE(currency.notice->ActiveSelf());

  // A damaged secure store is said just as clearly; the device then starts
  // over from the starting balance (the values cannot be read back).
  const std::filesystem::path sealed = secure().FilePath();
  NewWorld();
  {
    std::ofstream out(sealed, std::ios::binary | std::ios::trunc);
    out << "garbage";
  }
  StartMenu();
  EXPECT_TRUE(world().log().Contains(LogLevel::Warning, "is damaged"));
  // The earlier 2750 is gone with the secure file, so the manager falls back to its starting 2000.
  EXPECT_EQ(money().currentMoney, 2000);
  money().AddMoney(5);
  Restart();
  EXPECT_EQ(money().currentMoney, 2005) << "the fresh store keeps what comes after";
}

}  // namespace
}  // namespace soccer::testing
