/*
 * Turns by Speed times the frame time, so 90 gives 1.5 degrees in a frame of 1/60 s.
 */
#include "game/audio/RotateObject.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace soccer {

void RotateObject::Awake() {
  if (RandomizeStart) transform().Rotate({0.0f, world().random().Range(0.0f, 360.0f), 0.0f});
}

void RotateObject::Update() { transform().Rotate({0.0f, Speed * world().time().deltaTime, 0.0f}); }

}  // namespace soccer
