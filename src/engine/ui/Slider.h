#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace soccer {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue, dragged along the slider's
// rectangle. The fill and handle rectangles, when given, are re-anchored to
// show the value: the fill spans from the start to the value, the handle
// sits on it.
class Slider : public Selectable {
 public:
  UiEvent<float> onValueChanged;

  RectTransform* FillRect() const { return fillRect_; }
  RectTransform* HandleRect() const { return handleRect_; }
  void SetFillRect(RectTransform* rect);
  void SetHandleRect(RectTransform* rect);

  float Value() const { return value_; }
  // Clamped into range (and rounded when wholeNumbers); raises
  // onValueChanged when the value changes. Not-a-number is ignored.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0 … 1 along the range; 0 when the range is empty.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  SliderDirection Direction() const { return direction_; }
  // Each keeps the value in range, raising onValueChanged if that moves it.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  void SetDirection(SliderDirection d);

  void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e); }
  void OnDrag(const PointerEvent& e) override { SetFromPointer(e); }

 protected:
  void Awake() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(const PointerEvent& e);
  void UpdateVisuals();

  RectTransform* fillRect_ = nullptr;
  RectTransform* handleRect_ = nullptr;
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  float value_ = 0.0f;
};

}  // namespace soccer
