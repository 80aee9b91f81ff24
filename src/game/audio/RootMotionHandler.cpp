/*
 * Keeps the latest root displacement of the Animator found at start, ignoring calls from any other
 * animator.
 */
#include "game/audio/RootMotionHandler.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace soccer {

void RootMotionHandler::Start() { anim = GetComponent<Animator>(); }

void RootMotionHandler::OnAnimatorMove(Animator& animator) {
  if (anim && &animator == anim) posdelta = anim->DeltaPosition();
}

}  // namespace soccer
