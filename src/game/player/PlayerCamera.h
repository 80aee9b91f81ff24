#pragma once

#include <span>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace soccer {

class Camera;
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
  // The ball at the footballer's feet sits behind its shins from the normal
  // view's height: while the ball is this near, the view rises so that it is
  // seen over them. It only rises: its direction is the player's aim.
  static constexpr float kBallViewRange = 6.0f;  // metres from the footballer
  static constexpr float kBallViewLift = 1.2f;   // metres
  // The end view steps back from its pose until every footballer on show,
  // and this much room either side for its name and score, fits across
  // the picture, whatever the screen's shape.
  static constexpr float kEndViewRoom = 1.2f;      // metres
  static constexpr float kEndViewTextTop = 3.2f;   // metres over the feet

  Transform* skillCamera = nullptr;  // where the skill view looks from
  float skillFieldOfView = kSkillFieldOfView;

  Vector3 LerpedPos;
  float lerp_skill = 0.0f;
  float lerp_default = 0.0f;
  float fovMultiTemp = 1.0f;
  float ballLift = 0.0f;  // how far the view has risen for a near ball

  // Where a remote footballer's marker heads: its position plus its
  // horizontal velocity over the ping (capped), scaled by the multiplier.
  static Vector3 MarkerTarget(const Vector3& position, const Vector3& velocity, float pingMs, float multiplier);
  // The normal view's field of view.
  static float NormalFieldOfView(bool awareness, float fovFactor) {
    return fovFactor * (awareness ? kAwarenessFieldOfView : kBaseFieldOfView);
  }
  // How far the end view steps back along its axis so that points seen at
  // `local` (view axes, z forward) fit across a view of that vertical field
  // of view and aspect, with kEndViewRoom beside each; never negative.
  static float EndViewStepBack(std::span<const Vector3> local, float fieldOfView, float aspect);

 protected:
  void LateUpdate() override;

 private:
  void Marker(Player& player, float dt);
  void Rig(Player& player, float dt);
  void FrameEndScene(Player& player, Transform& holder, const Camera& cam);
  void KeepBallInView(Player& player, Transform& holder, float dt);
};

}  // namespace soccer
