#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace soccer {

class Player;
class Transform;

// The footballer's camera rig and, for other peers' footballers, the marker
// that leads them by what the network delay hides. Runs after every frame
// update, so it sees the pose the frame ended with.
class PlayerCamera : public Component {
 public:
  static constexpr float kBaseFieldOfView = 55.0f;
  static constexpr float kAwarenessFieldOfView = 65.0f;
  static constexpr float kSprintFieldOfView = 1.1f;  // factor while sprinting
  static constexpr float kEndFieldOfView = 60.0f;
  static constexpr float kMaxMarkerPingMs = 100.0f;
  // The skill view: the animated bone it looks from and its field of view,
  // tighter than the play view's, since the skill clips bring the camera in
  // to 3 to 5 m and frame the footballer from the waist up.
  static constexpr std::string_view kSkillCameraBone = "SkillCam";
  static constexpr float kSkillFieldOfView = 45.0f;

  Transform* skillCamera = nullptr;  // where the skill view looks from
  float skillFieldOfView = kSkillFieldOfView;

  Vector3 LerpedPos;
  float lerp_skill = 0.0f;
  float lerp_default = 0.0f;
  float fovMultiTemp = 1.0f;

  // Where a remote footballer's marker heads: its position plus its
  // horizontal velocity over the ping (capped), scaled by the multiplier.
  static Vector3 MarkerTarget(const Vector3& position, const Vector3& velocity, float pingMs, float multiplier);
  // The normal view's field of view.
  static float NormalFieldOfView(bool awareness, float fovFactor) {
    return fovFactor * (awareness ? kAwarenessFieldOfView : kBaseFieldOfView);
  }

 protected:
  void LateUpdate() override;

 private:
  void Marker(Player& player, float dt);
  void Rig(Player& player, float dt);
};

}  // namespace soccer
