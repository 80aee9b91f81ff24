/*
 * Moves its object round a circle at a fixed height, turning it to the centre after each step.
 */
#include "game/menus/MenuCameraOrbit.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace soccer {

void MenuCameraOrbit::Start() {
  angle_ = startDegrees;
  Place();
}

void MenuCameraOrbit::LateUpdate() {
  const float step = degreesPerSecond * world().time().deltaTime;
  // A non-finite step is skipped, as fmod would turn the angle into NaN for good.
  if (std::isfinite(step)) angle_ = std::fmod(angle_ + step, 360.0f);
  Place();
}

void MenuCameraOrbit::Place() {
  const float a = angle_ * Mathf::Deg2Rad;
  transform().SetPosition(centre + Vector3{std::sin(a) * radius, height, std::cos(a) * radius});
  transform().LookAt(centre);
}

}  // namespace soccer
