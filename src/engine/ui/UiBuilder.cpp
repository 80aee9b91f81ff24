/*
 * Assembles widgets from nested objects: a rectangle for each part, an image or text where it
 * draws, and one selectable dressed in the theme's tints. The widget builders get their parts from
 * AddRect, AddImage and AddText, then wire them to the selectable before returning it. Positions
 * and sizes are first set against the default anchors, so parts that must follow their parent are
 * re-anchored afterwards.
 */
#include "engine/ui/UiBuilder.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/Toggle.h"

namespace soccer {

namespace {

Text& AddLabel(Transform& parent, std::string name, std::string text, TextAnchor alignment, float padding,
               int fontSize = Theme::kBodySize) {
  // Position and size are left empty because Stretch overwrites both.
  Text& label = UiBuilder::AddText(parent, std::move(name), std::move(text), {}, {}, fontSize);
  UiBuilder::Stretch(label.rectTransform(), padding);
  label.alignment = alignment;
  label.color = Theme::kFieldText;
  return label;
}

// Text that fits the height it is given, up to the theme's size for it.
int FittingSize(int themeSize, float height) {
  // Half the height, held between 10 and the theme's size: for a theme size of 24, a height of 72
  // gives 24, 30 gives 15, and 12 gives 10 rather than 6.
  return std::max(Theme::kSmallSize - 4, std::min(themeSize, static_cast<int>(height * 0.5f)));
}

void Dress(Selectable& s) {
  s.colors.normal = Theme::kTintNormal;
  s.colors.highlighted = Theme::kTintHighlighted;
  s.colors.pressed = Theme::kTintPressed;
  s.colors.disabled = Theme::kTintDisabled;
}

}  // namespace

void UiBuilder::Stretch(RectTransform& rect, float padding) {
  rect.SetAnchors(Vector2::Zero(), Vector2::One());
  // With the anchors on the parent's corners, the size delta is added to the parent's size: a
  // padding of 10 in a parent 100 wide gives -20, so a width of 80.
  rect.SetSizeDelta({-2.0f * padding, -2.0f * padding});
  rect.SetAnchoredPosition(Vector2::Zero());
}

void UiBuilder::Pin(RectTransform& rect, const Vector2& at, const Vector2& offset) {
  rect.SetAnchors(at, at);
  // Sharing one point between anchors and pivot makes the offset a distance between matching
  // edges: at {0, 0.5}, an offset of {24, 0} keeps the left edge 24 in from the parent's left
  // edge, whatever the width of either.
  rect.SetPivot(at);
  rect.SetAnchoredPosition(offset);
}

Canvas& UiBuilder::AddCanvas(World& world, std::string name, int sortingOrder) {
  GameObject& go = world.CreateObject(std::move(name));
  Canvas& canvas = go.AddComponent<Canvas>();
  canvas.sortingOrder = sortingOrder;
  return canvas;
}

// Anchors and pivot are left as created; a caller that changes them has to check that the position
// and size still mean what it wants.
RectTransform& UiBuilder::AddRect(Transform& parent, std::string name, const Vector2& position, const Vector2& size) {
  GameObject& go = parent.gameObject().world().CreateObject(std::move(name), &parent);
  RectTransform& rect = RectTransform::Of(go);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

Image& UiBuilder::AddImage(Transform& parent, std::string name, const Vector2& position, const Vector2& size,
                           const Color& color, std::string sprite) {
  RectTransform& rect = AddRect(parent, std::move(name), position, size);
  Image& image = rect.gameObject().AddComponent<Image>();
  image.color = color;
  image.sprite = std::move(sprite);
  return image;
}

Text& UiBuilder::AddText(Transform& parent, std::string name, std::string text, const Vector2& position,
                         const Vector2& size, int fontSize) {
  RectTransform& rect = AddRect(parent, std::move(name), position, size);
  Text& label = rect.gameObject().AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  return label;
}

Button& UiBuilder::AddButton(Transform& parent, std::string name, std::string label, const Vector2& position,
                             const Vector2& size) {
  Image& image = AddImage(parent, std::move(name), position, size, Theme::kButton, Theme::kButtonSprite);
  // The image is already on the object, so Selectable::Awake can find it as the target graphic; no
  // explicit assignment is needed.
  Button& button = image.gameObject().AddComponent<Button>();
  Dress(button);
  Text& text = AddLabel(image.transform(), "Text", std::move(label), TextAnchor::MiddleCenter, 0.0f,
                        FittingSize(Theme::kButtonTextSize, size.y));
  // AddLabel gives the dark ink meant for light fields, so the button replaces it.
  text.color = Theme::kButtonLabel;
  text.fontStyle = FontStyle::Bold;
  return button;
}

Toggle& UiBuilder::AddToggle(Transform& parent, std::string name, std::string label, const Vector2& position,
                             const Vector2& size, bool isOn) {
  RectTransform& root = AddRect(parent, std::move(name), position, size);
  Toggle& toggle = root.gameObject().AddComponent<Toggle>();
  Dress(toggle);

  // A square box on the left, the label beside it.
  const float box = size.y;
  Image& background = AddImage(root.transform(), "Background", {}, {box, box}, Theme::kField, Theme::kPanelSprite);
  // Anchors and pivot at the middle of the left edge keep the box there when the toggle is
  // resized.
  background.rectTransform().SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  background.rectTransform().SetPivot({0.0f, 0.5f});
  background.rectTransform().SetAnchoredPosition(Vector2::Zero());
  Image& check = AddImage(background.transform(), "Checkmark", {}, {}, Theme::kButton, Theme::kPanelSprite);
  // A margin of a fifth of the box on each side: a box of 40 leaves 8 around a check mark of 24.
  Stretch(check.rectTransform(), box * 0.2f);

  // The label stands beside the box, on whatever the toggle is drawn over:
  // menus put toggles on dark panels, so it is light.
  Text& text = AddLabel(root.transform(), "Label", std::move(label), TextAnchor::MiddleLeft, 0.0f,
                        FittingSize(Theme::kBodySize, size.y));
  text.color = Theme::kInk;
  const float inset = box + 5.0f;
  // The label still stretches with the toggle but gives up the box's width plus a gap of 5. For a
  // toggle of 200 by 40 the inset is 45: the label is 155 wide and its centre moves right by 22.5,
  // so it runs from 45 to 200.
  text.rectTransform().SetSizeDelta({-inset, 0.0f});
  text.rectTransform().SetAnchoredPosition({inset * 0.5f, 0.0f});

  // The toggle's own object has no graphic for Awake to find, so the box is named here as the part
  // to tint.
  toggle.targetGraphic = &background;
  // This also hides the check mark of a toggle that starts off: setting false on a new toggle
  // changes nothing and returns before touching the graphic.
  toggle.SetGraphic(&check);
  toggle.SetIsOnWithoutNotify(isOn);
  return toggle;
}

Slider& UiBuilder::AddSlider(Transform& parent, std::string name, const Vector2& position, const Vector2& size,
                             float minValue, float maxValue, float value) {
  RectTransform& root = AddRect(parent, std::move(name), position, size);
  Slider& slider = root.gameObject().AddComponent<Slider>();
  Dress(slider);
  Image& background = AddImage(root.transform(), "Background", {}, {}, Theme::kTrack, Theme::kPanelSprite);
  Stretch(background.rectTransform());
  Image& fill = AddImage(root.transform(), "Fill", {}, {}, Theme::kButton, Theme::kPanelSprite);
  // With no size of its own, the fill covers exactly the span its anchors are given by the slider.
  fill.rectTransform().SetSizeDelta(Vector2::Zero());
  // In the default horizontal direction the handle's anchors meet on x and span y, so the width is
  // size.y and the height adds 0: a slider 20 high gets a handle of 20 by 20.
  Image& handle = AddImage(root.transform(), "Handle", {}, {size.y, 0.0f}, Theme::kField, "Circle");

  slider.targetGraphic = &handle;
  slider.SetFillRect(&fill.rectTransform());
  slider.SetHandleRect(&handle.rectTransform());
  // The range goes in before the value, which would otherwise be clamped to the default 0 to 1: 50
  // would become 1. Events raised by the bounds reach nobody, as the new slider has no listeners
  // yet.
  slider.SetMinValue(minValue);
  slider.SetMaxValue(maxValue);
  slider.SetValueWithoutNotify(value);
  return slider;
}

Dropdown& UiBuilder::AddDropdown(Transform& parent, std::string name, const std::vector<std::string>& options,
                                 const Vector2& position, const Vector2& size) {
  Image& image = AddImage(parent, std::move(name), position, size, Theme::kField, Theme::kPanelSprite);
  Dropdown& dropdown = image.gameObject().AddComponent<Dropdown>();
  Dress(dropdown);
  // The caption starts empty and keeps AddLabel's dark ink, which suits the light field behind it.
  dropdown.SetCaptionText(&AddLabel(image.transform(), "Label", {}, TextAnchor::MiddleLeft, 10.0f,
                                    FittingSize(Theme::kBodySize, size.y)));
  dropdown.AddOptions(options);
  return dropdown;
}

InputField& UiBuilder::AddInputField(Transform& parent, std::string name, std::string placeholder,
                                     const Vector2& position, const Vector2& size) {
  Image& image = AddImage(parent, std::move(name), position, size, Theme::kField, Theme::kPanelSprite);
  InputField& field = image.gameObject().AddComponent<InputField>();
  Dress(field);
  // Hint and typed text share one size, padding and alignment, so typing starts where the hint
  // stood.
  const int textSize = FittingSize(Theme::kBodySize, size.y);
  Text& hint = AddLabel(image.transform(), "Placeholder", std::move(placeholder), TextAnchor::MiddleLeft, 10.0f, textSize);
  hint.color = Theme::kFieldHint;
  hint.fontStyle = FontStyle::Italic;
  Text& text = AddLabel(image.transform(), "Text", {}, TextAnchor::MiddleLeft, 10.0f, textSize);
  field.SetTextComponent(&text);
  field.SetPlaceholder(&hint);
  return field;
}

}  // namespace soccer
