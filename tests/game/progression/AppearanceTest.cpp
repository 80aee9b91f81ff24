/*
 * Exercises the menu's appearance choices: each one must show on the preview, land in storage and,
 * where a test restarts the menu, be restored from there. Most choices are kept in secure(), but
 * the gradient and the GlassesSet mark are in prefs(). Toggles and sliders take effect at once,
 * whereas the hex colour field is polled, so those tests run the clock before checking. StartMenu
 * comes first in every test, and some then write odd values straight into storage to see how the
 * menu copes with them.
 */
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "MenuFixture.h"

namespace soccer::testing {
namespace {

class Appearance : public MenuFixture {
 protected:
  // The helpers go through cm() on every call, so they can also be used after a Restart. A
  // negative index becomes a huge size_t, and at() throws on it.
  MeshRenderer& Hair(int i) { return *cm().hairs.at(static_cast<size_t>(i))->GetComponent<MeshRenderer>(); }
  Toggle& Celebration(int i) { return *cm().CelebrationsToggles.at(static_cast<size_t>(i)); }
  Toggle& Glasses(int i) { return *cm().glassesToggles.at(static_cast<size_t>(i)); }
  // Gives the index of the one visible preview, -1 for none and -2 for several, so an old pair
  // left showing beside the new one fails the check.
  int ShownGlasses() {
    int shown = -1, count = 0;
    for (size_t i = 0; i < cm().glassesPreviews.size(); ++i)
      if (cm().glassesPreviews[i]->ActiveSelf()) shown = static_cast<int>(i), ++count;
    return count > 1 ? -2 : shown;
  }
};

TEST_F(Appearance, FirstLaunchLooks) {
  StartMenu();
  EXPECT_EQ(cm().selectedHairIndex, 0);
  EXPECT_TRUE(cm().hairToggles[0]->IsOn());
  EXPECT_TRUE(cm().hairs[0]->ActiveSelf());
  EXPECT_FALSE(cm().hairs[1]->ActiveSelf());
  EXPECT_EQ(cm().hexColorInput->GetText(), "#373737");
  EXPECT_EQ(cm().color1, *Color::ParseHtml("#373737"));
  EXPECT_EQ(cm().color2, *Color::ParseHtml("#373737"));
  EXPECT_EQ(Hair(0).material.GetColor(Material::kTopColor), *Color::ParseHtml("#373737"));
  EXPECT_EQ(cm().priceText->text, "价格: 0 金币");
  EXPECT_EQ(cm().gradientSlider->Value(), 0.0f);
  EXPECT_EQ(cm().curSkinIndex, 0);
  EXPECT_EQ(cm().GetSelectedCelebrations(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(secure().GetString("SelectedCelebrations"), "0,1,2");
  // The fallback differs from the expected value, so this passes only if -1 was really written on
  // first launch.
  EXPECT_EQ(secure().GetInt("Glasses", 0), -1);
  EXPECT_EQ(prefs().GetInt("GlassesSet", 0), 1);
  EXPECT_EQ(ShownGlasses(), -1);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Glasses(i).IsOn());
  // The hair toggles are labelled by number.
  EXPECT_EQ(cm().hairToggles[3]->gameObject().GetComponentInChildren<Text>(true)->text, "发型 3");
  EXPECT_EQ(Celebration(4).gameObject().GetComponentInChildren<Text>(true)->text, cm().celebrationNames[4]);
  Run(0.5f);  // the hex poll has run a few times
  EXPECT_EQ(world().log().Count(LogLevel::Error), 0u) << "every call by name resolves";
  EXPECT_EQ(world().log().Count(LogLevel::Warning), 0u);
}

TEST_F(Appearance, TypedColourIsStoredUpperCaseWithinATenthOfASecond) {
  StartMenu();
  cm().hexColorInput->SetText("#a1b2c3");
  // The field is read by a poll, so the text has no effect until this time has run.
  Run(0.1f);
  EXPECT_EQ(secure().GetString("HairColor"), "A1B2C3");
  EXPECT_EQ(cm().color1, *Color::ParseHtml("#A1B2C3"));
  EXPECT_EQ(Hair(0).material.GetColor(Material::kTopColor), cm().color1);

  // Text that is not a colour changes nothing.
  for (const char* bad : {"a1b2c3", "#12", "#ggg", "#1234567", ""}) {
    // The bad texts are, in turn, without a hash, too short, not hex digits, too long and empty.
    cm().hexColorInput->SetText(bad);
    Run(0.1f);
    EXPECT_EQ(secure().GetString("HairColor"), "A1B2C3") << bad;
  }

  // The bottom slot shows and edits the second colour.
  ASSERT_TRUE(ui().Click(*world().Find("BottomColor")->GetComponent<Button>()));
  // Switching slots loads that slot's colour into the field, here still the first-launch one.
  EXPECT_EQ(cm().hexColorInput->GetText(), "#373737");
  cm().hexColorInput->SetText("#fa0");
  Run(0.1f);
  // The short form is stored as typed, without the hash and in upper case. It is widened only when
  // parsed, each digit doubled: FA0 becomes FFAA00.
  EXPECT_EQ(secure().GetString("HairColor2"), "FA0");
  EXPECT_EQ(secure().GetString("HairColor"), "A1B2C3");
  EXPECT_EQ(Hair(0).material.GetColor(Material::kBottomColor), *Color::ParseHtml("#FFAA00"));

  Restart();
  EXPECT_EQ(cm().color1, *Color::ParseHtml("#A1B2C3"));
  EXPECT_EQ(cm().color2, *Color::ParseHtml("#FFAA00"));
}

TEST_F(Appearance, HairChoiceCannotBeSwitchedOffOnlyReplaced) {
  StartMenu();
  ASSERT_TRUE(ui().Click(*cm().hairToggles[1]));
  EXPECT_EQ(cm().selectedHairIndex, 1);
  EXPECT_FALSE(cm().hairToggles[0]->IsOn());
  EXPECT_TRUE(cm().hairs[1]->ActiveSelf());
  EXPECT_FALSE(cm().hairs[0]->ActiveSelf());
  EXPECT_EQ(secure().GetInt("SelectedHairIndex", 0), 1);

  ASSERT_TRUE(ui().Click(*cm().hairToggles[1]));  // tapping the chosen one again
  EXPECT_TRUE(cm().hairToggles[1]->IsOn());
  EXPECT_EQ(cm().selectedHairIndex, 1);

  // The new hairstyle wears the saved colours and gradient.
  prefs().SetFloat("Gradient", 0.25f);
  // The gradient was written straight to storage, so the material and slider can only get 0.25 by
  // reading it again when the hair changes.
  cm().hairToggles[0]->SetIsOn(true);
  EXPECT_EQ(Hair(0).material.GetFloat(Material::kMaxY), 0.25f);
  EXPECT_EQ(cm().gradientSlider->Value(), 0.25f);
}

TEST_F(Appearance, GradientSliderSetsTheHairBand) {
  StartMenu();
  cm().gradientSlider->SetValue(0.5f);
  // The band is 0.1 deep and ends at the slider's value, the same rule a footballer follows in a
  // match.
  EXPECT_FLOAT_EQ(Hair(0).material.GetFloat(Material::kMinY), 0.4f);
  EXPECT_FLOAT_EQ(Hair(0).material.GetFloat(Material::kMaxY), 0.5f);
  EXPECT_EQ(prefs().GetFloat("Gradient", 0.0f), 0.5f);
  Restart();
  EXPECT_EQ(cm().gradientSlider->Value(), 0.5f);
}

TEST_F(Appearance, SkinSwatchesChooseFromThePalette) {
  StartMenu();
  std::vector<Button*> swatches;
  // Swatches are found by object name and taken in world order, which has to match the palette
  // order for swatch 5 to mean colour 5.
  for (const auto& o : world().Objects())
    if (o->Name() == "Skin") swatches.push_back(o->GetComponent<Button>());
  ASSERT_EQ(swatches.size(), cm().curSkinColors.size());
  ASSERT_TRUE(ui().Click(*swatches[5]));
  EXPECT_EQ(cm().curSkinIndex, 5);
  EXPECT_EQ(cm().playerGFXPreview->material.color, cm().curSkinColors[5]);
  Restart();
  EXPECT_EQ(cm().curSkinIndex, 5);

  // A stored index the palette does not have is held inside it.
  secure().SetInt("SkinColor", 99);
  Restart();
  // An index of 99 becomes the last palette entry rather than falling back to the first.
  EXPECT_EQ(cm().curSkinIndex, static_cast<int>(cm().curSkinColors.size()) - 1);
}

TEST_F(Appearance, AFourthCelebrationIsRefused) {
  StartMenu();
  // First launch has already filled the three places with 0, 1 and 2, so this toggle must spring
  // back and storage stay as it was.
  Celebration(4).SetIsOn(true);
  EXPECT_FALSE(Celebration(4).IsOn());
  EXPECT_EQ(secure().GetString("SelectedCelebrations"), "0,1,2");

  // Giving up one celebration frees a place, and the same toggle is now accepted.
  Celebration(1).SetIsOn(false);
  Celebration(4).SetIsOn(true);
  EXPECT_EQ(cm().GetSelectedCelebrations(), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(secure().GetString("SelectedCelebrations"), "0,2,4");
  Restart();
  EXPECT_EQ(cm().GetSelectedCelebrations(), (std::vector<int>{0, 2, 4}));
  EXPECT_TRUE(Celebration(4).IsOn());
}

TEST_F(Appearance, StoredCelebrationsSkipWhatDoesNotParse) {
  StartMenu();
  // Dropped are the text x, the out-of-range 99 and -1, and the empty entry. The 6 survives its
  // leading space, and the stored order is kept, so the result is 1, 6, 2 and not a sorted list.
  secure().SetString("SelectedCelebrations", "x,1,99,-1, 6,,2");
  Restart();
  EXPECT_EQ(cm().GetSelectedCelebrations(), (std::vector<int>{1, 6, 2}));
}

TEST_F(Appearance, GlassesOnOffAndNone) {
  StartMenu();
  ASSERT_TRUE(ui().Click(Glasses(1)));
  EXPECT_EQ(secure().GetInt("Glasses", -1), 1);
  EXPECT_EQ(ShownGlasses(), 1);
  ASSERT_TRUE(ui().Click(Glasses(0)));
  EXPECT_FALSE(Glasses(1).IsOn());
  EXPECT_EQ(secure().GetInt("Glasses", -1), 0);
  EXPECT_EQ(ShownGlasses(), 0);
  Restart();
  EXPECT_TRUE(Glasses(0).IsOn());
  EXPECT_EQ(ShownGlasses(), 0);
  ASSERT_TRUE(ui().Click(Glasses(0)));  // off: no glasses
  // Switching the worn pair off stores -1. The fallback of 0 would show up if nothing had been
  // stored.
  EXPECT_EQ(secure().GetInt("Glasses", 0), -1);
  EXPECT_EQ(ShownGlasses(), -1);
}

TEST_F(Appearance, CelebrationPreviewEndsInNormalMovement) {
  StartMenu();
  ASSERT_NE(cm().anim, nullptr);
  cm().PreviewAnims(3);
  // The animator needs a step before it reports the state that was just asked for.
  world().Step(kFrame);
  EXPECT_TRUE(cm().anim->GetCurrentStateInfo(0).IsName(cm().celebrationNames[3]));
  EXPECT_TRUE(cm().IsInvoking("FinishCelebrate"));
  Run(3.7f);
  EXPECT_TRUE(cm().IsInvoking("FinishCelebrate"));
  // By the end of the next run 7.4 s have passed since the first preview, so a wait that was not
  // restarted would be over. The last 0.2 s then place the end between 3.7 and 3.9 s after the
  // second preview.
  cm().PreviewAnims(2);  // a new preview restarts the wait
  Run(3.7f);
  EXPECT_TRUE(cm().IsInvoking("FinishCelebrate"));
  Run(0.2f);
  EXPECT_FALSE(cm().IsInvoking("FinishCelebrate"));
  EXPECT_TRUE(cm().anim->GetCurrentStateInfo(0).IsName("NormalMovement"));
}

TEST_F(Appearance, RandomPicksStayInTheirLists) {
  StartMenu();
  for (int i = 0; i < 200; ++i) {
    const int hair = cm().GetRandomHairIndex();
    const int skin = cm().GetRandomSkinColor();
    const int celebration = cm().GetRandomSelectedCelebration();
    EXPECT_TRUE(hair >= 0 && hair < static_cast<int>(cm().hairs.size()));
    EXPECT_TRUE(skin >= 0 && skin < static_cast<int>(cm().curSkinColors.size()));
    // The selection is still the first-launch 0, 1 and 2, which gives the upper bound here.
    EXPECT_TRUE(celebration >= 0 && celebration <= 2);
  }
  for (int i = 0; i < 3; ++i) Celebration(i).SetIsOn(false);
  // With nothing selected there is nothing to draw from, so the pick falls back to 0 and a warning
  // is logged.
  EXPECT_EQ(cm().GetRandomSelectedCelebration(), 0);
  EXPECT_TRUE(world().log().Contains(LogLevel::Warning, "No celebrations selected!"));
}

}  // namespace
}  // namespace soccer::testing
