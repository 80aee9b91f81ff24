#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

// On the screen that shows the preview footballer: while the screen is
// shown the preview stands in the scene and the scene's camera holder stands
// a few metres in front of it, looking at its face; when the screen closes
// the camera goes back to where it was and the preview leaves the pitch, so
// no stray figure stands in a match.
class PreviewStage : public Component {
 public:
  ObjectId holder = 0;   // the scene's camera holder, by id: it may go first
  ObjectId preview = 0;  // the preview footballer
  // Where the camera stands from the preview (which faces -z, so the camera is
  // on -z), a little to one side so the stadium board's label beyond does not
  // sit on the head, and the point of the preview it looks at.
  Vector3 offset{-1.5f, 1.3f, -4.0f};
  float lookHeight = 1.0f;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool moved_ = false;
  Vector3 savedPosition_;
  Quaternion savedRotation_;
};

}  // namespace soccer
