/*
 * Holds one number in a range and keeps the fill and handle anchored to it. A pointer position
 * becomes a fraction of the slider's length, then a value, and ends in Set, where it is clamped,
 * compared and announced. UpdateVisuals goes the other way, turning the value back into a fraction
 * that it writes as anchors.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

void Slider::Awake() {
  Selectable::Awake();
  UpdateVisuals();
}

float Slider::Clamp(float v) const {
  // Sorting the bounds first lets minValue_ exceed maxValue_: with 10 and 0, a value of 12 becomes
  // 10.
  v = Mathf::Clamp(v, Mathf::Min(minValue_, maxValue_), Mathf::Max(minValue_, maxValue_));
  return wholeNumbers_ ? Mathf::Round(v) : v;
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  const float next = Clamp(v);
  // An unchanged value stops here, so a listener that sets the same value again does not loop.
  if (next == value_) return;
  value_ = next;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
  if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(Mathf::Lerp(minValue_, maxValue_, t));
}

void Slider::SetMinValue(float v) {
  if (!std::isfinite(v)) return;
  minValue_ = v;
  // The value may stay while its fraction moves: 0.5 in 0 to 1 sits at 0.5, but raising the
  // minimum to 0.2 puts it at 0.375. Set returns early then, hence the separate UpdateVisuals.
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) return;
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
  fillRect_ = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEvent& e) {
  const std::optional<Vector2> local = ui().ScreenPointToLocalPointInRectangle(rectTransform(), e.position);
  if (!local) return;
  const Rect r = rectTransform().LocalRect();
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const float length = horizontal ? r.width : r.height;
  if (length == 0.0f) return;
  float t = horizontal ? (local->x - r.x) / length : (local->y - r.y) / length;
  // t is measured from the rectangle's low edge, so in a reversed direction a press a quarter of
  // the way along gives 0.75.
  if (direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom) t = 1.0f - t;
  SetNormalizedValue(Mathf::Clamp01(t));
}

void Slider::UpdateVisuals() {
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  const float t = NormalizedValue();
  const auto set = [axis](Vector2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
  if (fillRect_) {
    Vector2 min = Vector2::Zero(), max = Vector2::One();
    if (reversed)
      set(min, 1.0f - t);
    else
      set(max, t);
    fillRect_->SetAnchors(min, max);
  }
  if (handleRect_) {
    // Equal anchors along the slider hold the handle at one point; across it they span the full 0
    // to 1.
    Vector2 min = Vector2::Zero(), max = Vector2::One();
    set(min, reversed ? 1.0f - t : t);
    set(max, reversed ? 1.0f - t : t);
    handleRect_->SetAnchors(min, max);
  }
}

}  // namespace soccer
