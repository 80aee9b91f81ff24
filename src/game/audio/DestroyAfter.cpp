/*
 * Counts down by frame time and destroys the object on the first frame at or below zero.
 */
#include "game/audio/DestroyAfter.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

void DestroyAfter::Update() {
  DestroyTime -= world().time().deltaTime;
  if (DestroyTime <= 0.0f) world().Destroy(gameObject());
}

}  // namespace soccer
