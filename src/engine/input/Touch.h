#pragma once

#include "engine/math/Vector2.h"

namespace soccer {

enum class TouchPhase {
  Began,       // the finger came down this frame
  Moved,       // it moved since the last frame
  Stationary,  // it is down and did not move
  Ended,       // it was lifted; reported for one frame
  Canceled,    // the platform took it away; reported for one frame
};

// One finger on the screen in one frame. Screen pixels, origin bottom-left, y up.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace soccer
