#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace soccer {

class InputService;

// Makes a HUD element the area of an on-screen joystick. A finger that
// comes down inside it drives two axes by how far it is from the stick's
// base, up to `radius` (in the element's own units, so it grows with the
// canvas and the element's scale) for a full deflection.
//
// A dynamic stick puts its base where the finger lands; untouched it waits
// at the TouchRestMarker named restMarker (the place the layout editor
// moves), or at the element's pivot. A fixed stick's base is the pivot.
class OnScreenStick : public Component {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float radius = 75.0f;
  bool dynamic = true;
  std::string restMarker;

  bool IsHeld() const { return fingerId_ >= 0; }
  // Deflection, each axis -1 … 1, length at most 1; zero at rest.
  const Vector2& Value() const { return value_; }
  // Where the client draws the base and the knob, in screen pixels.
  const Vector2& Origin() const { return origin_; }
  const Vector2& Knob() const { return knob_; }

 protected:
  void OnDisable() override {
    fingerId_ = -1;
    value_ = {};
  }

 private:
  friend class InputService;
  int fingerId_ = -1;
  Vector2 origin_;
  Vector2 knob_;
  Vector2 value_;
};

}  // namespace soccer
