#pragma once

#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;

// The kick a footballer last asked for: what the ball is given once its
// authority is here and the kick animation has reached it. A newer request
// replaces it whole, and every release already scheduled applies the newest
// one. Until the first request there is none (`asked` false).
struct PendingKick {
  GameObject* startPosTemp = nullptr;  // where the ball is put first; none = where it is
  Vector3 tempForce;
  Vector3 tempCurve;
  int tempAnimCurve = 0;  // the ball's curve type
  bool tempPass = false;
  float delayTemp = 0.0f;        // counted down each frame, like the footballer's timers
  float timeDelayOffset = 0.0f;  // counts up each frame from the request
  bool asked = false;

  // The wait before the release once the authority is granted. Both parts
  // move with every frame, so a late grant shortens it by twice the time
  // the grant took.
  float ReleaseWait() const { return delayTemp - timeDelayOffset; }
  void Age(float frameDeltaTime) {
    delayTemp -= frameDeltaTime;
    timeDelayOffset += frameDeltaTime;
  }
};

}  // namespace soccer
