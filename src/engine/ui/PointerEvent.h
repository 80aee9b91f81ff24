#pragma once

#include "engine/math/Vector2.h"

namespace soccer {

// What a selectable is told about a pointer (the mouse or one finger).
// Positions are screen pixels, origin bottom-left, y up.
struct PointerEvent {
  int pointerId = 0;
  Vector2 position;
  Vector2 pressPosition;  // where this pointer went down
  Vector2 delta;          // movement since the previous event of this pointer
};

}  // namespace soccer
