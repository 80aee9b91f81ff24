#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/progression/SkillData.h"
#include "game/progression/SkillFlags.h"
#include "game/skills/SkillTimeline.h"
#include "net/NetworkBehaviour.h"
#include "net/RpcInfo.h"

namespace soccer {

class Ball;
class Collider;
class GameObject;
class Player;

// The footballer's skill component: the two skills the local user equipped,
// their cooldowns and buttons, the conditions each skill checks against the
// ball, and the scripted moves themselves. Each move is a table in
// SkillTimeline.cpp (what the start sets, then steps at fixed delays that
// kick the ball, dash and shake the camera); this component runs it, each
// step a delayed call by name.
//
// Every decision is taken on the footballer's owner. Other peers learn of a
// skill through Rpc_UseSkill (their footballers keep off the ball for a
// while) and through the footballer's animation sync.
class SkillPlayer : public NetworkBehaviour {
 public:
  // --- references and settings (set by the template) ---
  Player* player = nullptr;               // the owning footballer
  bool NoCD = false;                      // testing switch: both cooldowns held at zero
  GameObject* detectPlayerBox = nullptr;  // the aiming box ahead of the footballer

  // --- the camera when the button was accepted ---
  Vector3 camIniDir, camRightDir, camUpDir;

  // --- the loadout (read on the first frame) and the timers ---
  std::optional<SkillData> currentSkill;
  float cooldownTimer = 0.0f;  // ready when below zero
  std::optional<SkillData> currentSkill2;
  float cooldownTimer2 = 0.0f;
  // Zero while someone else holds the ball, then minus the seconds since.
  float OthersPossesedTimer = 0.0f;
  // The same for this footballer.
  float SelfPossesedTimer = 0.0f;
  // The skill lock: while above zero no skill of either slot starts.
  float skillCooldownAction = 0.0f;
  int32_t curSkillUsed = 0;
  Player* targetPlayer = nullptr;  // the teammate of a Perfect Pass or a One-Two
  // While not below zero, taking the ball plays no trap animation.
  float cannotTrapBallAnim = 0.0f;
  bool elasticoShootPressed = false;
  Vector3 dashDirElastico;

  // --- per tick and per button ---
  // Each simulation tick, from the footballer's tick on its owner.
  void SkillUpdate();
  // A skill button was accepted by input processing: slot 0 or 1.
  void UseSkill(int curskill);
  void ActivateSkill(SkillFlags skill);
  // Restarts the cooldown of slot curSkillUsed.
  void CooldownTimer();

  // --- conditions: each reports its own failure ---
  bool BallInRadius(float radius);
  bool BallInFront(float radius);
  bool BallHasNoPossesor();
  bool BallPossess();
  bool BallNoPossess();
  bool BallLastPossessedCheck(float timeThresholdSelf, float timeThresholdEnemy);
  bool BallInAir();
  bool BallInAirHigh();
  bool BallNotAir();

  // The farthest teammate inside the aiming box, or none after telling the
  // user to aim at one.
  Player* DetectPlayerFunc();
  // The first teammate within `range` metres, or none after telling the user
  // one is needed nearby.
  Player* DetectTeammateSphere(float range);

  // Takes the ball, past every grace timer.
  void Request();
  // Takes the ball, but the authority request waits out the shot grace.
  void RequestNoIframe();

  // To every peer: the others keep their footballers off the ball for 2 s.
  void Rpc_UseSkill(RpcInfo info = {});

  // --- the start operations, one per skill ---
  void PowerStart();
  void PerfectPassStart();
  void InterceptStart();
  void DirectShot();
  void AirTrapStart();
  void JumpVolley();
  void MagnusStart();
  void SppedBurstStart();
  void FakeVolleyStart();
  void AceDribbleStart();
  void RolletoStart();
  void BicycleCounterStart();
  void TechnutmegStart();
  void OneTwoStart();
  void ElasticoStart();

  // --- the timed steps, called by name after the start; each runs its
  // entry of the skill's timeline ---
  void PowerShot();
  void PerfectPass();
  void PerfectPassFinish();
  void Intercept();
  void InterceptFinish();
  void DirectFinish();
  void AirTrapFinish();
  void JumpVolleyFinish();
  void MagnusShot();
  void SpeedBurst();
  void CamFinish();
  void FakeShot();
  void AceDribbleKick();
  void CamFinishAce();
  void AceDribbleDash();
  void RolletoKick();
  void RolletoDash();
  void TechMegKick();
  void TechMegDash();
  void BicycleKick();
  void ElasticoCamFinish();
  void ElasticKick();
  void ElasticDash();

  // --- the One-Two ---
  // Passes to targetPlayer without turning: the first pass, or (end) the return.
  void OneTwoAction(bool end);
  void OneTwoEnd(Player* initiator);
  // The receiver returns the ball as soon as it holds it.
  void OneTwoUpdate();
  void OneTwoShoot();

  std::span<const RpcMethod> Rpcs() const override;
  std::span<const NamedMethod> Methods() const override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Where the One-Two toward `towards` (a unit vector) leaves from.
  GameObject* OneTwoKickPoint(const Vector3& towards);
  GameObject* oneTwoKickPos_ = nullptr;  // a child of the footballer, made at the first One-Two
  // The start of `skill`'s timeline, once its conditions have passed, and
  // its timed steps scheduled.
  void StartTimeline(SkillFlags skill);
  // The effects of the step scheduled under `method`.
  void RunStep(std::string_view method);
  void Do(const SkillEffect& effect);
  Vector3 Evaluate(const CamVector& v);
  Ball* CurrentBall() const;
  // Shows a failed condition's message; `fromFootballer` names the footballer
  // as its source, which keeps a bot's quiet.
  bool Fail(std::string_view message, bool fromFootballer = false);
  void TraceSkill(bool started, std::string_view message = {});
  bool BallNear(const Vector3& centre, float radius) const;
  void RefreshButtons();

  // The kick of a timed step: from the ball reference point, at once.
  void Kick(const Vector3& force, const Vector3& curve, int curveType, bool isPass = false);
  void Shake(float magnitude, float roughness, float fadeIn, float fadeOut);
  void Dash(const Vector3& velocity);
  void End();
  Vector3 F() const { return camIniDir; }
  Vector3 R() const { return camRightDir; }
  Vector3 FlatF() const { return Vector3(camIniDir.x, 0.0f, camIniDir.z); }

  // The skill whose start is being checked; failures are traced under it.
  SkillFlags starting_ = SkillFlags::None;
  // The overlap tests' results, kept so that checking a skill's conditions
  // allocates nothing once the list has grown.
  mutable std::vector<Collider*> overlapScratch_;
};

}  // namespace soccer
