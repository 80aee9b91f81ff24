#include "engine/ui/UiBuilder.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace soccer {

namespace {

constexpr Color kLabelColor{0.2f, 0.2f, 0.2f, 1.0f};
constexpr Color kPlaceholderColor{0.2f, 0.2f, 0.2f, 0.5f};
constexpr Color kToggleLabelColor{0.95f, 0.95f, 0.95f, 1.0f};

Text& AddLabel(Transform& parent, std::string name, std::string text, TextAnchor alignment, float padding) {
  Text& label = UiBuilder::AddText(parent, std::move(name), std::move(text), {}, {}, 14);
  UiBuilder::Stretch(label.rectTransform(), padding);
  label.alignment = alignment;
  label.color = kLabelColor;
  return label;
}

}  // namespace

void UiBuilder::Stretch(RectTransform& rect, float padding) {
  rect.SetAnchors(Vector2::Zero(), Vector2::One());
  rect.SetSizeDelta({-2.0f * padding, -2.0f * padding});
  rect.SetAnchoredPosition(Vector2::Zero());
}

Canvas& UiBuilder::AddCanvas(World& world, std::string name, int sortingOrder) {
  GameObject& go = world.CreateObject(std::move(name));
  Canvas& canvas = go.AddComponent<Canvas>();
  canvas.sortingOrder = sortingOrder;
  return canvas;
}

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
  Image& image = AddImage(parent, std::move(name), position, size);
  Button& button = image.gameObject().AddComponent<Button>();
  AddLabel(image.transform(), "Text", std::move(label), TextAnchor::MiddleCenter, 0.0f);
  return button;
}

Toggle& UiBuilder::AddToggle(Transform& parent, std::string name, std::string label, const Vector2& position,
                             const Vector2& size, bool isOn) {
  RectTransform& root = AddRect(parent, std::move(name), position, size);
  Toggle& toggle = root.gameObject().AddComponent<Toggle>();

  // A square box on the left, the label beside it.
  const float box = size.y;
  Image& background = AddImage(root.transform(), "Background", {}, {box, box});
  background.rectTransform().SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  background.rectTransform().SetPivot({0.0f, 0.5f});
  background.rectTransform().SetAnchoredPosition(Vector2::Zero());
  Image& check = AddImage(background.transform(), "Checkmark", {}, {}, kLabelColor);
  Stretch(check.rectTransform(), box * 0.2f);

  // The label stands beside the box, on whatever the toggle is drawn over:
  // menus put toggles on dark panels, so it is light.
  Text& text = AddLabel(root.transform(), "Label", std::move(label), TextAnchor::MiddleLeft, 0.0f);
  text.color = kToggleLabelColor;
  const float inset = box + 5.0f;
  text.rectTransform().SetSizeDelta({-inset, 0.0f});
  text.rectTransform().SetAnchoredPosition({inset * 0.5f, 0.0f});

  toggle.targetGraphic = &background;
  toggle.SetGraphic(&check);
  toggle.SetIsOnWithoutNotify(isOn);
  return toggle;
}

Slider& UiBuilder::AddSlider(Transform& parent, std::string name, const Vector2& position, const Vector2& size,
                             float minValue, float maxValue, float value) {
  RectTransform& root = AddRect(parent, std::move(name), position, size);
  Slider& slider = root.gameObject().AddComponent<Slider>();
  Image& background = AddImage(root.transform(), "Background", {}, {}, {0.8f, 0.8f, 0.8f, 1.0f});
  Stretch(background.rectTransform());
  Image& fill = AddImage(root.transform(), "Fill", {}, {});
  fill.rectTransform().SetSizeDelta(Vector2::Zero());
  Image& handle = AddImage(root.transform(), "Handle", {}, {size.y, 0.0f});

  slider.targetGraphic = &handle;
  slider.SetFillRect(&fill.rectTransform());
  slider.SetHandleRect(&handle.rectTransform());
  slider.SetMinValue(minValue);
  slider.SetMaxValue(maxValue);
  slider.SetValueWithoutNotify(value);
  return slider;
}

Dropdown& UiBuilder::AddDropdown(Transform& parent, std::string name, const std::vector<std::string>& options,
                                 const Vector2& position, const Vector2& size) {
  Image& image = AddImage(parent, std::move(name), position, size);
  Dropdown& dropdown = image.gameObject().AddComponent<Dropdown>();
  dropdown.SetCaptionText(&AddLabel(image.transform(), "Label", {}, TextAnchor::MiddleLeft, 10.0f));
  dropdown.AddOptions(options);
  return dropdown;
}

InputField& UiBuilder::AddInputField(Transform& parent, std::string name, std::string placeholder,
                                     const Vector2& position, const Vector2& size) {
  Image& image = AddImage(parent, std::move(name), position, size);
  InputField& field = image.gameObject().AddComponent<InputField>();
  Text& hint = AddLabel(image.transform(), "Placeholder", std::move(placeholder), TextAnchor::MiddleLeft, 10.0f);
  hint.color = kPlaceholderColor;
  hint.fontStyle = FontStyle::Italic;
  Text& text = AddLabel(image.transform(), "Text", {}, TextAnchor::MiddleLeft, 10.0f);
  field.SetTextComponent(&text);
  field.SetPlaceholder(&hint);
  return field;
}

}  // namespace soccer
