#include "game/player/PlayerCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "game/ball/Ball.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "physics/CharacterController.h"

namespace soccer {

Vector3 PlayerCamera::MarkerTarget(const Vector3& position, const Vector3& velocity, float pingMs, float multiplier) {
  const float e = std::clamp(pingMs, 0.0f, kMaxMarkerPingMs) / 1000.0f;
  return position + Vector3(velocity.x * e * multiplier, 0.0f, velocity.z * e * multiplier);
}

float PlayerCamera::EndViewStepBack(std::span<const Vector3> local, float fieldOfView, float aspect) {
  const float across = std::tan(0.5f * fieldOfView * Mathf::Deg2Rad) * aspect;  // half width per metre of depth
  if (!(across > 0.0f)) return 0.0f;
  float back = 0.0f;
  for (const Vector3& p : local) back = std::max(back, (std::abs(p.x) + kEndViewRoom) / across - p.z);
  return back;
}

void PlayerCamera::LateUpdate() {
  Player* player = gameObject().GetComponent<Player>();
  if (!player || !player->IsSpawned()) return;
  const float dt = world().time().frameDeltaTime;
  if (!player->HasStateAuthority()) {
    Marker(*player, dt);
    return;
  }
  Rig(*player, dt);
}

void PlayerCamera::Marker(Player& player, float dt) {
  const Vector3 velocity = player.moveController ? player.moveController->RealVelocity() : Vector3::Zero();
  const Vector3 target = MarkerTarget(player.transform().Position(), velocity,
                                      static_cast<float>(player.playerPing.Get()), player.MultiplierPrediction);
  LerpedPos = Vector3::Lerp(LerpedPos, target, Mathf::Clamp01(10.0f * dt));
  if (player.ClientPrediction) player.ClientPrediction->SetPosition(LerpedPos);
}

void PlayerCamera::Rig(Player& player, float dt) {
  if (player.CameraPivot && player.playerInput) {
    const Vector2 look = player.playerInput->CurrentInput().LookRotation;
    player.CameraPivot->SetRotation(Quaternion::Euler(look.x, look.y, 0.0f));
  }
  if (player.camShake) player.camShake->SetEnabled(true);
  const float sprintFactor = player.isSprint > 0.0f ? kSprintFieldOfView : 1.0f;
  fovMultiTemp = Mathf::Lerp(fovMultiTemp, sprintFactor, Mathf::Clamp01(10.0f * dt));
  if (player.isBot) {
    if (player.camShake) player.camShake->SetEnabled(false);
    return;
  }
  Transform* holder = player.camHolder;
  Camera* cam = player.cam;
  // The blends start from where the view would be without last frame's rise for the ball.
  if (holder && ballLift != 0.0f) holder->SetPosition(holder->Position() - Vector3(0.0f, ballLift, 0.0f));
  if (player.IsUsingSkill || player.IsGameEndCam) ballLift = 0.0f;
  // Each switch of view starts a blend that speeds up from nothing.
  auto blend = [&](const Transform* to, float fov, float t) {
    t = Mathf::Clamp01(t);
    if (holder && to) {
      holder->SetPosition(Vector3::Lerp(holder->Position(), to->Position(), t));
      holder->SetRotation(Quaternion::Lerp(holder->Rotation(), to->Rotation(), t));
    }
    if (cam) cam->fieldOfView = Mathf::Lerp(cam->fieldOfView, fov, t);
  };
  if (player.IsUsingSkill) {
    blend(skillCamera, skillFieldOfView, lerp_skill);
    lerp_skill += 6.0f * dt;
    lerp_default = 0.0f;
  } else {
    blend(player.CameraHandle, NormalFieldOfView(player.HasAbility(AbilityFlags::Awareness), fovMultiTemp),
          lerp_default);
    lerp_default += 2.0f * dt;
    lerp_skill = 0.0f;
  }
  if (!player.IsUsingSkill && !player.IsGameEndCam && holder && cam) KeepBallInView(player, *holder, dt);
  if (player.IsGameEndCam) {
    const GameManager* gm = player.gameManager;
    if (holder && gm && gm->GameEndCamPos) {
      holder->SetPosition(gm->GameEndCamPos->Position());
      holder->SetRotation(gm->GameEndCamPos->Rotation());
    }
    if (cam) cam->fieldOfView = kEndFieldOfView;
    if (holder && cam && gm && gm->GameEndCamPos) FrameEndScene(player, *holder, *cam);
  }
}

void PlayerCamera::FrameEndScene(Player& player, Transform& holder, const Camera& cam) {
  // The end pose was placed for one screen shape; a narrower one would cut
  // the line of footballers, the MVP among them, at its ends.
  const Quaternion toLocal = Quaternion::Inverse(holder.Rotation());
  const Vector3 from = holder.Position();
  std::vector<Vector3> shown;
  for (const Player* other : player.world().FindObjectsOfType<Player>())
    if (other->IsSpawned() && other->IsGameEndCam)
      // The feet, and the top of the name and score over the head: seen from
      // above, the top is the nearer and so the wider of the two.
      for (const float up : {0.0f, kEndViewTextTop})
        shown.push_back(toLocal * (other->transform().Position() + Vector3(0.0f, up, 0.0f) - from));
  if (shown.empty()) return;
  // Fewer footballers than end spots fill the row from one end: the view
  // slides along the row to its middle, so the line stands centred.
  const auto [left, right] = std::minmax_element(shown.begin(), shown.end(),
                                                 [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
  const float middle = 0.5f * (left->x + right->x);
  for (Vector3& p : shown) p.x -= middle;
  const float back = EndViewStepBack(shown, cam.fieldOfView, cam.Aspect());
  holder.SetPosition(from + holder.Right() * middle - holder.Forward() * std::max(back, 0.0f));
}

void PlayerCamera::KeepBallInView(Player& player, Transform& holder, float dt) {
  const GameManager* gm = player.gameManager;
  const Ball* ball = gm ? gm->currentBall : nullptr;
  const bool near = ball && ball->IsSpawned() &&
                    Vector3::Distance(ball->transform().Position(), player.transform().Position()) < kBallViewRange;
  // Eased both ways, so a pass that leaves the range does not jolt the view.
  ballLift = Mathf::Lerp(ballLift, near ? kBallViewLift : 0.0f, Mathf::Clamp01(4.0f * dt));
  holder.SetPosition(holder.Position() + Vector3(0.0f, ballLift, 0.0f));
}

}  // namespace soccer
