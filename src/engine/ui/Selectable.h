#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerEvent.h"

namespace soccer {

class Graphic;
class RectTransform;
class UiSystem;

// Tints of a selectable's target graphic by state.
struct SelectableColors {
  Color normal{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlighted{1.0f, 1.0f, 1.0f, 1.0f};  // under the mouse, or focused
  Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// A UI element that takes pointer input: the base of buttons, toggles,
// sliders, drop-downs and input fields. The UiSystem sends pointer events to
// the nearest selectable at or above the topmost graphic under the pointer,
// and only while it is interactable; a selectable that is not interactable
// still catches the pointer, so a greyed-out button does not click through.
class Selectable : public Component {
 public:
  bool interactable = true;
  // Tinted by state for the client; defaults to the graphic on this object.
  Graphic* targetGraphic = nullptr;
  SelectableColors colors;

  // Its own flag, active and enabled, and no canvas group above says no.
  bool IsInteractable() const;
  // Held down by a pointer that went down on it.
  bool IsPressed() const { return pressCount_ > 0; }
  // The mouse rests on it with nothing covering it.
  bool IsHovered() const { return hovered_; }
  // Keyboard focus: the UiSystem's selected selectable, or the field being typed in.
  bool HasFocus() const;
  Color CurrentTint() const;
  RectTransform& rectTransform() const;

  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // A pointer went down and came up on this selectable.
  virtual void OnPointerClick(const PointerEvent&) {}
  // A pointer that went down on this selectable moved.
  virtual void OnDrag(const PointerEvent&) {}

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  UiSystem& ui() const;

 private:
  friend class UiSystem;
  int pressCount_ = 0;
  bool hovered_ = false;
};

}  // namespace soccer
