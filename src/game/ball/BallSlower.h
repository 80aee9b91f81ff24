#pragma once

#include "engine/core/Component.h"

namespace soccer {

// Marks an object the ball's queries may meet; it has no state or behaviour.
class BallSlower : public Component {};

}  // namespace soccer
