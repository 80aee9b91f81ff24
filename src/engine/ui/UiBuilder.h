#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace soccer {

class Button;
class Canvas;
class Dropdown;
class Image;
class InputField;
class RectTransform;
class Slider;
class Text;
class Toggle;
class Transform;
class World;

// Builds UI elements as objects with the usual children, so scenes and
// tests write a menu in a few lines and every element is wired the same way:
//   Button      Image + Button; child "Text"
//   Toggle      Toggle; children "Background" (Image, target) holding
//               "Checkmark" (Image, the on graphic), and "Label" (Text)
//   Slider      Slider; children "Background", "Fill" (fill rect), "Handle"
//   Dropdown    Image + Dropdown; child "Label" (caption)
//   InputField  Image + InputField; children "Placeholder" and "Text"
// Elements are centred on their parent at `position` (the anchored
// position) with `size`; change anchors afterwards where needed.
class UiBuilder {
 public:
  static Canvas& AddCanvas(World& world, std::string name, int sortingOrder = 0);
  static RectTransform& AddRect(Transform& parent, std::string name, const Vector2& position, const Vector2& size);
  static Image& AddImage(Transform& parent, std::string name, const Vector2& position, const Vector2& size,
                         const Color& color = Color::White(), std::string sprite = {});
  static Text& AddText(Transform& parent, std::string name, std::string text, const Vector2& position,
                       const Vector2& size, int fontSize = 14);
  static Button& AddButton(Transform& parent, std::string name, std::string label, const Vector2& position,
                           const Vector2& size);
  static Toggle& AddToggle(Transform& parent, std::string name, std::string label, const Vector2& position,
                           const Vector2& size, bool isOn = false);
  static Slider& AddSlider(Transform& parent, std::string name, const Vector2& position, const Vector2& size,
                           float minValue = 0.0f, float maxValue = 1.0f, float value = 0.0f);
  static Dropdown& AddDropdown(Transform& parent, std::string name, const std::vector<std::string>& options,
                               const Vector2& position, const Vector2& size);
  static InputField& AddInputField(Transform& parent, std::string name, std::string placeholder,
                                   const Vector2& position, const Vector2& size);

  // Fills the parent's rectangle, inset by `padding` on every side.
  static void Stretch(RectTransform& rect, float padding = 0.0f);
  // Pins the element to a point of its parent's rectangle ({0, 1} the
  // top-left corner, {0.5, 1} the top edge's middle), by the same point of
  // its own, `offset` away: it stays there whatever the screen's shape.
  static void Pin(RectTransform& rect, const Vector2& at, const Vector2& offset = {});
};

}  // namespace soccer
