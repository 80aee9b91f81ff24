#pragma once

#include "engine/core/Component.h"

namespace soccer {

// Marks where a dynamic on-screen control (the joystick that appears under
// the thumb) waits while nobody touches it. The object's name says which
// control; its world position is the rest position in screen pixels. The
// touch layout editor moves these, and the client reads them through
// InputService::StickRestPosition.
class TouchRestMarker : public Component {};

}  // namespace soccer
