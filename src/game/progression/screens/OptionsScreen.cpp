/*
 * Builds the options screen and the review request as two separate panels on one canvas, then
 * connects their controls to an Options component. The small helpers create the labelled rows and
 * the pad list; Build decides where they go and hands the resulting controls to Options by
 * pointer. From then on input travels from a control's listener to Options, or straight to hiding
 * a panel for the two buttons that close something. The component's object is a sibling of the
 * panels, so hiding either one leaves it running.
 */
#include "game/progression/screens/OptionsScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/PadBindings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "game/input/Options.h"
#include "game/progression/GameSettings.h"

namespace soccer {

namespace {

constexpr Color kTextColor{0.95f, 0.95f, 0.95f, 1.0f};

// Right alignment makes captions of different lengths end at the same edge, next to their
// controls. The text is no raycast target, so it doesn't take pointer hits meant for a control.
Text& Label(Transform& parent, const char* text, const Vector2& at) {
  Text& t = UiBuilder::AddText(parent, "Label", text, at, {220.0f, 36.0f}, 18);
  t.alignment = TextAnchor::MiddleRight;
  t.color = kTextColor;
  t.raycastTarget = false;
  return t;
}

// A volume slider with its percentage to the right of it.
Slider& VolumeSlider(Transform& parent, const char* name, const char* label, float y, Text*& value) {
  // One y places the caption, the slider and the percentage on the same row. The percentage text
  // goes back through the value reference because the caller has to hand it to Options, which
  // updates it.
  Label(parent, label, {-130.0f, y});
  Slider& slider = UiBuilder::AddSlider(parent, name, {90.0f, y}, {180.0f, 24.0f}, 0.0f, 1.0f, 1.0f);
  // The filled part reads against the empty track, and the handle against both.
  if (Transform* track = slider.transform().Find("Background"))
    if (Image* image = track->gameObject().GetComponent<Image>()) image->color = {0.25f, 0.28f, 0.34f, 1.0f};
  // The track and the fill are looked up, not assumed: if a part or its Image is absent, that
  // colour is skipped and the slider still works.
  if (RectTransform* fill = slider.FillRect())
    if (Image* image = fill->gameObject().GetComponent<Image>()) image->color = {0.2f, 0.6f, 0.9f, 1.0f};
  // The starting text "100" agrees with the slider's starting value of 1.0 on its 0 to 1 range.
  value = &UiBuilder::AddText(parent, std::string(name) + "Value", "100", {245.0f, y}, {60.0f, 36.0f}, 18);
  value->alignment = TextAnchor::MiddleLeft;
  value->color = kTextColor;
  value->raycastTarget = false;
  return slider;
}

// What each pad button does, straight from the table the pad feeder presses
// by, in two columns under a line about the sticks.
void PadBindingsList(Transform& parent, float top) {
  Text& sticks = UiBuilder::AddText(parent, "PadSticks", "手柄    " + std::string(kPadMoveLabel), {0.0f, top},
                                    {640.0f, 28.0f}, 18);
  sticks.alignment = TextAnchor::MiddleCenter;
  sticks.color = kTextColor;
  sticks.raycastTarget = false;
  // Rounded up so that an odd count puts the extra row on the left: nine bindings give (9 + 1) / 2
  // = 5 rows, five on the left and four on the right.
  constexpr size_t kRows = (kPadPlayBindings.size() + 1) / 2;
  constexpr float kRowHeight = 23.0f;
  for (size_t i = 0; i < kPadPlayBindings.size(); ++i) {
    const PadBinding& b = kPadPlayBindings[i];
    const float x = i < kRows ? -170.0f : 170.0f;
    // The remainder restarts the rows for the right column. With 5 rows and top at -140, entry 0
    // and entry 5 both sit at -170, and entry 6 is one row lower at -193.
    const float y = top - 30.0f - kRowHeight * static_cast<float>(i % kRows);
    Text& t = UiBuilder::AddText(parent, "PadBinding", std::string(b.buttonLabel) + "    " + std::string(b.action),
                                 {x, y}, {320.0f, kRowHeight}, 16);
    t.alignment = TextAnchor::MiddleLeft;
    t.color = kTextColor;
    t.raycastTarget = false;
  }
  // Placed one row below the last binding, so it moves down by itself when the table grows: 5 rows
  // under a top of -140 put it at -285.
  Text& menus = UiBuilder::AddText(parent, "PadMenus", std::string(kPadMenuLabel),
                                   {0.0f, top - 30.0f - kRowHeight * static_cast<float>(kRows)}, {640.0f, 24.0f}, 15);
  menus.alignment = TextAnchor::MiddleCenter;
  menus.color = kTextColor;
  menus.raycastTarget = false;
}

}  // namespace

// The returned struct holds plain pointers to objects that live in the world; it owns none of
// them.
OptionsScreen::Built OptionsScreen::Build(World& world, Transform& canvas, const GameSettings& settings) {
  Built built;
  Image& back = UiBuilder::AddImage(canvas, "OptionsScreen", {}, {}, {0.05f, 0.07f, 0.1f, 0.92f});
  UiBuilder::Stretch(back.rectTransform());
  GameObject& root = back.gameObject();
  // Hidden before its children are added, so nothing on the screen is active while it is being put
  // together.
  root.SetActive(false);
  built.root = &root;
  Transform& t = root.transform();

  Text& title = UiBuilder::AddText(t, "Title", "设置", {0.0f, 290.0f}, {400.0f, 50.0f}, 28);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = kTextColor;
  Button& close = UiBuilder::AddButton(t, "Back", "返回", {-560.0f, 320.0f}, {120.0f, 40.0f});

  Label(t, "水平灵敏度", {-130.0f, 170.0f});
  InputField& x = UiBuilder::AddInputField(t, "SensX", "3", {90.0f, 170.0f}, {180.0f, 36.0f});
  Label(t, "垂直灵敏度", {-130.0f, 120.0f});
  InputField& y = UiBuilder::AddInputField(t, "SensY", "3", {90.0f, 120.0f}, {180.0f, 36.0f});
  // One limit for both fields; it bounds the length of the text and does not check that it is a
  // number.
  x.characterLimit = y.characterLimit = 12;

  Label(t, "分辨率", {-130.0f, 50.0f});
  Dropdown& resolution = UiBuilder::AddDropdown(t, "Resolution", {}, {90.0f, 50.0f}, {180.0f, 36.0f});
  Label(t, "阴影", {-130.0f, 0.0f});
  Toggle& shadows = UiBuilder::AddToggle(t, "Shadows", "", {90.0f, 0.0f}, {180.0f, 36.0f}, true);
  // VolumeSlider fills these two in, so both calls must come before the pointers are passed to
  // Options below.
  Text* musicValue = nullptr;
  Text* effectsValue = nullptr;
  Slider& music = VolumeSlider(t, "MusicVolume", "音乐音量", -45.0f, musicValue);
  Slider& effects = VolumeSlider(t, "EffectsVolume", "音效音量", -90.0f, effectsValue);
  PadBindingsList(t, -140.0f);

  // The review request comes at a launch, over the menu: it is no part of
  // the hidden screen, or it would wait for the screen to be opened.
  Image& review = UiBuilder::AddImage(canvas, "ReviewPrompt", {}, {}, {0.0f, 0.0f, 0.0f, 0.6f});
  UiBuilder::Stretch(review.rectTransform());
  review.gameObject().SetActive(false);
  UiBuilder::AddImage(review.transform(), "Box", {}, {480.0f, 220.0f}, {0.1f, 0.12f, 0.18f, 1.0f});
  // The amount of coins is plain text here and nothing in this function pays it, so keep it in
  // step with the reward itself.
  Text& ask = UiBuilder::AddText(review.transform(), "Text", "喜欢这个游戏吗?\n给我们评分, 获得 1000 金币!",
                                 {0.0f, 40.0f}, {440.0f, 80.0f}, 20);
  ask.alignment = TextAnchor::MiddleCenter;
  ask.color = kTextColor;
  Button& rate = UiBuilder::AddButton(review.transform(), "Rate", "去评分", {-90.0f, -60.0f}, {150.0f, 44.0f});
  Button& later = UiBuilder::AddButton(review.transform(), "Later", "以后再说", {90.0f, -60.0f}, {150.0f, 44.0f});

  // The settings hold from the first frame of every launch, so the component
  // that applies them lives beside the screen, awake while the screen is hidden.
  GameObject& holder = world.CreateObject("Options", &canvas);
  Options& options = holder.AddComponent<Options>();
  options.inputfieldX = &x;
  options.inputfieldY = &y;
  options.resolutionDropdown = &resolution;
  options.shadowsToggle = &shadows;
  options.musicSlider = &music;
  options.effectsSlider = &effects;
  options.musicValueText = musicValue;
  options.effectsValueText = effectsValue;
  options.showReviewPrompt = &review.gameObject();
  options.IsIOS = settings.isIOS;
  options.IsBeta = settings.isBeta;
  options.androidStoreURL = settings.androidStoreURL;
  options.iosStoreURL = settings.iosStoreURL;

  // A finished edit of either field saves both.
  x.onEndEdit.AddListener(options, [&options](const std::string&) { options.UpdateNewSens(); });
  y.onEndEdit.AddListener(options, [&options](const std::string&) { options.UpdateNewSens(); });
  // The listeners run long after Build has returned. Capturing options and root by reference is
  // valid because both names refer to world objects, not to locals; a local such as built must not
  // be captured this way.
  rate.onClick.AddListener(options, [&options] { options.ReviewGame(); });
  later.onClick.AddListener(options, [prompt = &review.gameObject()] { prompt->SetActive(false); });
  close.onClick.AddListener(options, [&root] { root.SetActive(false); });
  built.options = &options;
  return built;
}

}  // namespace soccer
