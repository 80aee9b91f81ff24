#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace soccer {

// Circles the object it is on slowly round a point, looking at it: the
// main menu's camera drifting over the empty stadium. The angle follows
// the World's clock, so a frame's length never changes the path.
class MenuCameraOrbit : public Component {
 public:
  Vector3 centre{0.0f, 0.0f, 0.0f};  // what the camera looks at
  float radius = 46.0f;              // metres from the centre, across the ground
  float height = 17.0f;              // metres above the centre
  float degreesPerSecond = 3.0f;     // slow enough to read the menu over
  float startDegrees = 200.0f;       // where the circle starts, from the pitch's length

  float AngleDegrees() const { return angle_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Place();
  float angle_ = 0.0f;
};

}  // namespace soccer
