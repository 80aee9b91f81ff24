/*
 * Button flags are OR-ed into input_, so a press from one frame survives until ResetInput. The
 * move direction and look delta are overwritten by each Gather, and the look angles carry on from
 * their last value. Update gathers only for a footballer that is not a bot, with sensitivities
 * read once in Start. SetLookAt writes the same angles outright, so the next Gather turns on from
 * there.
 */
#include "game/input/PlayerInput.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputService.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/core/World.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "game/player/Player.h"

namespace soccer {

void PlayerInput::Start() {
  if (!p) p = GetComponent<Player>();
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  sensX = secure.GetFloat("SensX", 0.0f);
  sensY = secure.GetFloat("SensY", 0.0f);
}

void PlayerInput::Update() {
  if (!p || p->isBot) return;  // a bot's controller writes its record
  // While a shot charges or a skill runs, the view stays where it is.
  Gather(world().Service<InputService>(), p->leftClickHoldTimer > 0 || p->IsUsingSkill);
}

Vector2 PlayerInput::ClampLookRotation(const Vector2& lookRotation) {
  return {Mathf::Clamp(lookRotation.x, kMinPitch, kMaxPitch), lookRotation.y};
}

void PlayerInput::SetLookAt(const Vector3& targetPosition) {
  const Vector3 d = (targetPosition - transform().Position()).Normalized();
  const Vector3 euler = Quaternion::LookRotation(d).EulerAngles();  // each in 0 … 360
  // Angles above 180 become negative before the clamp: 350 turns into -10 and stays there, where
  // clamping 350 directly would give 20.
  float pitch = euler.x;
  if (pitch > 180.0f) pitch -= 360.0f;
  float yaw = euler.y;
  if (yaw > 180.0f) yaw -= 360.0f;
  input_.LookRotation = {Mathf::Clamp(pitch, kMinPitch, kMaxPitch), yaw};
}

void PlayerInput::Gather(const InputService& in, bool holdView) {
  const float ax = in.GetAxisRaw("Mouse Y");
  const float bx = in.GetAxisRaw("Mouse X");
  input_.LookRotationDelta = {-ax * sensY, bx * sensX};
  if (!holdView) {
    // Upward movement lowers the pitch: from 0, an axis of 2 at sensitivity 3 gives -6, and the
    // same again stops at -10 instead of -12.
    input_.LookRotation.x = Mathf::Clamp(input_.LookRotation.x - ax * sensY, kMinPitch, kMaxPitch);
    input_.LookRotation.y += bx * sensX;
  }

  const Vector2 move(in.GetAxisRaw("Horizontal"), in.GetAxisRaw("Vertical"));
  const float length = move.Magnitude();
  // Any longer input is scaled to length 1, so (1, 1) becomes about (0.71, 0.71); the threshold
  // avoids dividing by zero.
  input_.MoveDirection = length > 0.00001f ? move / length : Vector2::Zero();

  input_.SpaceHold |= in.GetButton("Jump");
  input_.RightClick |= in.GetButton("Fire2");
  input_.RightClickUp |= in.GetButtonUp("Fire2");
  input_.LeftClick |= in.GetButton("Fire1");
  input_.LeftClickUp |= in.GetButtonUp("Fire1");
  input_.QHold |= in.GetKey(KeyCode::Q);
  input_.EHold |= in.GetKey(KeyCode::E);
  input_.XHold |= in.GetKey(KeyCode::X);
  input_.Shift |= in.GetKeyUp(KeyCode::LeftShift);
  input_.RPress |= in.GetKeyUp(KeyCode::R);
  input_.FPress |= in.GetKeyUp(KeyCode::F);
  input_.GPress |= in.GetKeyUp(KeyCode::G);
  input_.CTRLPress |= in.GetKeyUp(KeyCode::C);
  input_.A1 |= in.GetKeyUp(KeyCode::Alpha1);
  input_.A2 |= in.GetKeyUp(KeyCode::Alpha2);
  input_.A3 |= in.GetKeyUp(KeyCode::Alpha3);

  movedir = {input_.MoveDirection.x, input_.MoveDirection.y, 0.0f};
}

}  // namespace soccer
