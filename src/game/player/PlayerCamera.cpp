#include "game/player/PlayerCamera.h"

#include <algorithm>

#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "physics/CharacterController.h"

namespace soccer {

Vector3 PlayerCamera::MarkerTarget(const Vector3& position, const Vector3& velocity, float pingMs, float multiplier) {
  const float e = std::clamp(pingMs, 0.0f, kMaxMarkerPingMs) / 1000.0f;
  return position + Vector3(velocity.x * e * multiplier, 0.0f, velocity.z * e * multiplier);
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
  if (player.IsGameEndCam) {
    const GameManager* gm = player.gameManager;
    if (holder && gm && gm->GameEndCamPos) {
      holder->SetPosition(gm->GameEndCamPos->Position());
      holder->SetRotation(gm->GameEndCamPos->Rotation());
    }
    if (cam) cam->fieldOfView = kEndFieldOfView;
  }
}

}  // namespace soccer
