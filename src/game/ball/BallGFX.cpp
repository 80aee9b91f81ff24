/*
 * Rolls the ball's visual each frame from the smoothed velocity in Ball, without touching the
 * physics body.
 */
#include "game/ball/BallGFX.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "game/ball/Ball.h"

namespace soccer {

void BallGFX::Render() {
  if (!ball) return;
  const float v = ball->vel.Magnitude();
  if (v <= 0.1f) return;
  const Vector3 axis = Vector3::Cross(Vector3::Up(), ball->vel / v);
  if (axis.SqrMagnitude() < 1e-12f) return;  // straight up or down: no roll
  // A speed of 5 over a frame of 0.02 s turns it by 10 degrees.
  const float degrees = v * 100.0f * world().time().frameDeltaTime;
  transform().SetRotation(Quaternion::AngleAxis(degrees, axis.Normalized()) * transform().Rotation());
}

}  // namespace soccer
