#include "game/skills/SkillPlayer.h"

#include <optional>
#include <string>

#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ball/AuthorityHandler.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "game/match/MatchHud.h"
#include "game/player/Player.h"
#include "game/progression/CustomizationManager.h"
#include "game/trace/Trace.h"
#include "net/NetworkObject.h"
#include "net/RpcMethod.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"

namespace soccer {

namespace {

const Vector3 kUp(0.0f, 1.0f, 0.0f);

Vector3 UnitOrZero(const Vector3& v) {
  const float m = v.Magnitude();
  return m > 0.00001f ? v / m : Vector3::Zero();
}

// The footballer behind a collider: the network object on it or above it, then its footballer.
Player* FootballerOf(Collider* c, NetworkObject** object = nullptr) {
  NetworkObject* o = c->gameObject().GetComponentInParent<NetworkObject>();
  if (object) *object = o;
  return o ? o->GetComponent<Player>() : nullptr;
}

// The cooldown label: whole seconds cut toward zero, "就绪" once below zero.
std::string CooldownLabel(float timer) {
  return timer < 0.0f ? std::string("就绪") : std::to_string(static_cast<int>(timer));
}

}  // namespace

std::span<const RpcMethod> SkillPlayer::Rpcs() const {
  static const RpcMethod table[] = {
      MakeRpc<&SkillPlayer::Rpc_UseSkill>("Rpc_UseSkill", RpcSources::StateAuthority, RpcTargets::All),
  };
  return table;
}

std::span<const NamedMethod> SkillPlayer::Methods() const {
  static const NamedMethod table[] = {
      Named<&SkillPlayer::PowerShot>("PowerShot"),
      Named<&SkillPlayer::PerfectPass>("PerfectPass"),
      Named<&SkillPlayer::PerfectPassFinish>("PerfectPassFinish"),
      Named<&SkillPlayer::Intercept>("Intercept"),
      Named<&SkillPlayer::InterceptFinish>("InterceptFinish"),
      Named<&SkillPlayer::DirectFinish>("DirectFinish"),
      Named<&SkillPlayer::AirTrapFinish>("AirTrapFinish"),
      Named<&SkillPlayer::JumpVolleyFinish>("JumpVolleyFinish"),
      Named<&SkillPlayer::MagnusShot>("MagnusShot"),
      Named<&SkillPlayer::SpeedBurst>("SpeedBurst"),
      Named<&SkillPlayer::CamFinish>("CamFinish"),
      Named<&SkillPlayer::FakeShot>("FakeShot"),
      Named<&SkillPlayer::AceDribbleKick>("AceDribbleKick"),
      Named<&SkillPlayer::CamFinishAce>("CamFinishAce"),
      Named<&SkillPlayer::AceDribbleDash>("AceDribbleDash"),
      Named<&SkillPlayer::RolletoKick>("RolletoKick"),
      Named<&SkillPlayer::RolletoDash>("RolletoDash"),
      Named<&SkillPlayer::TechMegKick>("TechMegKick"),
      Named<&SkillPlayer::TechMegDash>("TechMegDash"),
      Named<&SkillPlayer::BicycleKick>("BicycleKick"),
      Named<&SkillPlayer::OneTwoShoot>("OneTwoShoot"),
      Named<&SkillPlayer::ElasticoCamFinish>("ElasticoCamFinish"),
      Named<&SkillPlayer::ElasticKick>("ElasticKick"),
      Named<&SkillPlayer::ElasticDash>("ElasticDash"),
  };
  return table;
}

// ------------------------------------------------------------------ lifecycle

void SkillPlayer::Start() {
  // Read once: a loadout changed during the match is not this footballer's.
  const CustomizationManager* c = world().GetInstance<CustomizationManager>();
  currentSkill = c ? c->GetFirstSelectedSkill() : CustomizationManager::defaultSkillData;
  currentSkill2 = c ? c->GetSecondSelectedSkill() : CustomizationManager::defaultSkillData;
  // Both skills start the match on a full cooldown.
  if (currentSkill->skill != SkillFlags::None) cooldownTimer = currentSkill->cooldown;
  if (currentSkill2->skill != SkillFlags::None) cooldownTimer2 = currentSkill2->cooldown;
}

void SkillPlayer::Update() {
  // The frame's time, not the tick's: these measure how long the ball has been free of someone.
  const float dt = world().time().frameDeltaTime;
  OthersPossesedTimer -= dt;
  SelfPossesedTimer -= dt;
  const Ball* ball = CurrentBall();
  const Player* holder = ball ? ball->curPossesor() : nullptr;
  if (!holder) return;
  if (holder == player)
    SelfPossesedTimer = 0.0f;
  else
    OthersPossesedTimer = 0.0f;
}

void SkillPlayer::OnDestroy() {
  // Nobody passes to a footballer that has gone.
  for (SkillPlayer* other : world().FindObjectsOfType<SkillPlayer>(true))
    if (other->targetPlayer == player) other->targetPlayer = nullptr;
}

Ball* SkillPlayer::CurrentBall() const {
  return player && player->gameManager ? player->gameManager->currentBall : nullptr;
}

// ------------------------------------------------------------------ per tick

void SkillPlayer::SkillUpdate() {
  OneTwoUpdate();  // every footballer returns a one-two, bots included
  if (!player || player->isBot) {
    skillCooldownAction = -1.0f;  // bots never start skills, so they are never busy with one
    return;
  }
  if (NoCD) cooldownTimer = cooldownTimer2 = 0.0f;
  // The fixed physics step, not the tick's delta time; nothing is clamped.
  const float step = world().time().fixedDeltaTime;
  skillCooldownAction -= step;
  cooldownTimer -= step;
  cooldownTimer2 -= step;
  cannotTrapBallAnim -= step;
  RefreshButtons();
}

void SkillPlayer::RefreshButtons() {
  GameManager* gm = player->gameManager;
  if (!gm) return;
  struct Slot {
    const std::optional<SkillData>& data;
    float timer;
    Button* button;
    Text* name;
    Text* cooldown;
  };
  for (const Slot& s : {Slot{currentSkill, cooldownTimer, gm->SkillButton, gm->SkillButtonText, gm->SkillButtonCDText},
                        Slot{currentSkill2, cooldownTimer2, gm->SkillButton2, gm->SkillButtonText2,
                             gm->SkillButtonCDText2}}) {
    if (!s.data) continue;
    const bool held = s.data->skill != SkillFlags::None;
    // Put away with the other controls of play once the match is decided.
    if (s.button) s.button->gameObject().SetActive(held && !gm->GameEnded);
    if (!held) continue;
    if (s.cooldown) {
      s.cooldown->text = CooldownLabel(s.timer);
      s.cooldown->color = s.timer < 0.0f ? MatchHud::kSkillReadyColor : MatchHud::kSkillCoolingColor;
    }
    if (s.name) s.name->text = s.data->displayName;
    // The shade over the face shows how much of the cooldown is left.
    if (Transform* shade = s.button ? s.button->transform().Find(MatchHud::kCooldownShade) : nullptr)
      if (Image* image = shade->gameObject().GetComponent<Image>())
        image->SetFillAmount(s.data->cooldown > 0.0f ? Mathf::Clamp01(s.timer / s.data->cooldown) : 0.0f);
  }
}

// ------------------------------------------------------------------ activation

void SkillPlayer::UseSkill(int curskill) {
  if (skillCooldownAction > 0.0f) return;
  const std::optional<SkillData>& slot = curskill == 0 ? currentSkill : currentSkill2;
  if ((curskill != 0 && curskill != 1) || !slot) return;
  curSkillUsed = curskill;
  const float timer = curskill == 0 ? cooldownTimer : cooldownTimer2;
  if (timer > 0.0f) return;  // still cooling down: nothing happens and nothing shows
  // The camera as it is now steers the whole skill, however the view moves meanwhile.
  Transform* view = player && player->cam ? &player->cam->transform()
                    : player && player->CameraPivot ? player->CameraPivot
                                                    : &transform();
  const Vector3 forward = view->Forward();
  if (player) player->lookDirSet = Vector3(forward.x, 0.0f, forward.z);
  camIniDir = forward;
  camRightDir = view->Right();
  camUpDir = view->Up();
  ActivateSkill(slot->skill);
}

void SkillPlayer::ActivateSkill(SkillFlags skill) {
  starting_ = skill;
  switch (skill) {
    case SkillFlags::PowerShot: PowerStart(); break;
    case SkillFlags::PerfectPass: PerfectPassStart(); break;
    case SkillFlags::Intercept: InterceptStart(); break;
    case SkillFlags::DirectShot: DirectShot(); break;
    case SkillFlags::AirTrap: AirTrapStart(); break;
    case SkillFlags::JumpingVolley: JumpVolley(); break;
    case SkillFlags::MagnusShot: MagnusStart(); break;
    case SkillFlags::SpeedBurst: SppedBurstStart(); break;
    case SkillFlags::FakeVolley: FakeVolleyStart(); break;
    case SkillFlags::AceDribble: AceDribbleStart(); break;
    case SkillFlags::Roulletto: RolletoStart(); break;
    case SkillFlags::BicycleCounter: BicycleCounterStart(); break;
    case SkillFlags::TechNutmeg: TechnutmegStart(); break;
    case SkillFlags::OneTwoPass: OneTwoStart(); break;
    case SkillFlags::Elastico: ElasticoStart(); break;
    default: {
      const std::string_view name = SkillFlagName(skill);
      world().log().Warning("Skill not implemented: " +
                            (name.empty() ? std::to_string(static_cast<int32_t>(skill)) : std::string(name)));
    }
  }
  starting_ = SkillFlags::None;
}

void SkillPlayer::CooldownTimer() {
  if (curSkillUsed == 0 && currentSkill) cooldownTimer = currentSkill->cooldown;
  if (curSkillUsed == 1 && currentSkill2) cooldownTimer2 = currentSkill2->cooldown;
}

void SkillPlayer::Begin(const StartSettings& s) {
  skillCooldownAction = s.lock;
  player->timers.SetDirLookTimer = s.look;
  CooldownTimer();
  player->IsUsingSkill = true;
  TraceSkill(true);
  player->PlayAnimation(s.state, s.fade);
  Rpc_UseSkill();
  if (s.takesBall) Request();
  player->timers.ActionTimer = s.action;
}

void SkillPlayer::TraceSkill(bool started, std::string_view message) {
  if (starting_ == SkillFlags::None) return;
  TraceEvent e = Trace::Of(world()).Event("skill");
  e.Obj("obj", player && player->Object() ? std::optional<uint32_t>(player->Object()->Id()) : std::nullopt)
      .Str("skill", SkillFlagName(starting_))
      .Bool("started", started);
  if (!started) e.Str("message", message);
}

// ------------------------------------------------------------------ conditions

bool SkillPlayer::Fail(std::string_view message, bool fromFootballer) {
  GameManager* gm = player ? player->gameManager : nullptr;
  if (!gm) return false;
  // A notice about a bot is not shown, so it is not traced either.
  if (!(fromFootballer && player->isBot)) TraceSkill(false, message);
  gm->Notification(message, 1.0f, fromFootballer ? player : nullptr);
  return false;
}

bool SkillPlayer::BallNear(const Vector3& centre, float radius) const {
  const GameManager* gm = player ? player->gameManager : nullptr;
  if (!gm) return false;
  for (Collider* c : world().Service<PhysicsWorld>().OverlapSphere(centre, radius, gm->ballLayer))
    if (c->gameObject().GetComponentInParent<Ball>()) return true;
  return false;
}

bool SkillPlayer::BallInRadius(float radius) {
  return BallNear(transform().Position(), radius) || Fail("需要附近有球");
}

bool SkillPlayer::BallInFront(float radius) {
  return BallNear(transform().Position() + transform().Forward() * radius, radius) || Fail("需要球在前面");
}

bool SkillPlayer::BallHasNoPossesor() {
  const Ball* ball = CurrentBall();
  return (ball && !ball->curPossesor()) || Fail("无需拥有者");
}

bool SkillPlayer::BallPossess() {
  const Ball* ball = CurrentBall();
  return (ball && player && ball->curPossesor() == player) || Fail("需要球");
}

bool SkillPlayer::BallNoPossess() {
  const Ball* ball = CurrentBall();
  return (ball && ball->curPossesor() != player) || Fail("Cannot be used with ball");
}

bool SkillPlayer::BallLastPossessedCheck(float timeThresholdSelf, float timeThresholdEnemy) {
  return (OthersPossesedTimer < -timeThresholdEnemy && SelfPossesedTimer < -timeThresholdSelf) || Fail("Too early");
}

bool SkillPlayer::BallInAir() {
  const Ball* ball = CurrentBall();
  return (ball && ball->transform().Position().y > 0.5f) || Fail("Ball not in air");
}

bool SkillPlayer::BallInAirHigh() {
  const Ball* ball = CurrentBall();
  return (ball && ball->transform().Position().y > 2.0f) || Fail("Ball not high in air");
}

bool SkillPlayer::BallNotAir() {
  const Ball* ball = CurrentBall();
  return (ball && ball->transform().Position().y < 0.5f) || Fail("Ball not grounded");
}

Player* SkillPlayer::DetectPlayerFunc() {
  if (!player || !player->gameManager || !detectPlayerBox) return nullptr;
  GameManager& gm = *player->gameManager;
  const Transform& box = detectPlayerBox->transform();
  Player* best = nullptr;
  float bestDistance = 0.0f;
  // Only the distance rule keeps the footballer itself out: it stands at distance zero.
  for (Collider* c : world().Service<PhysicsWorld>().OverlapBox(box.Position(), box.LossyScale() * 0.5f,
                                                                box.Rotation(), gm.playerCheckLayer)) {
    Player* other = FootballerOf(c);
    if (!other || !other->IsSpawned() || other->TeamID.Get() != player->TeamID.Get()) continue;
    const float d = Vector3::Distance(transform().Position(), other->transform().Position());
    if (d > bestDistance) {
      best = other;
      bestDistance = d;
    }
  }
  if (!best) Fail("Aim at teammate to use", true);
  return best;
}

Player* SkillPlayer::DetectTeammateSphere(float range) {
  if (!player || !player->gameManager) return nullptr;
  GameManager& gm = *player->gameManager;
  for (Collider* c :
       world().Service<PhysicsWorld>().OverlapSphere(transform().Position(), range, gm.playerCheckLayer)) {
    NetworkObject* object = nullptr;
    Player* other = FootballerOf(c, &object);
    if (!object || object == player->Object() || !other || !other->IsSpawned()) continue;
    if (other->TeamID.Get() == player->TeamID.Get()) return other;
  }
  Fail("Teammate nearby needed", true);
  return nullptr;
}

// ------------------------------------------------------------------ the ball and other peers

void SkillPlayer::Request() {
  Ball* ball = CurrentBall();
  if (!ball || !ball->auth || !player) return;
  Player* self = player;
  ball->auth->RequestAuthority(true, [ball, self] { ball->Rpc_ChangePossesorToAll(self->Object(), true); });
}

void SkillPlayer::RequestNoIframe() {
  Ball* ball = CurrentBall();
  if (!ball || !ball->auth || !player) return;
  Player* self = player;
  ball->auth->RequestAuthority(false, [ball, self] { ball->Rpc_ChangePossesorToAll(self->Object(), true); });
}

void SkillPlayer::Rpc_UseSkill(RpcInfo info) {
  if (SendRpc<&SkillPlayer::Rpc_UseSkill>(info)) return;
  if (HasStateAuthority()) return;
  // The skill is about to move the ball: this peer's footballers keep off it meanwhile.
  if (Ball* ball = CurrentBall()) {
    ball->IFramesPossess = 2.0f;
    ball->IFramesShoot = 2.0f;
  }
}

// ------------------------------------------------------------------ start operations
//
// Each checks its conditions in order and stops at the first that fails;
// then Begin sets the lock, the look, the cooldown, the animation, takes the
// ball and sets the action timer, and the timed steps are scheduled.

void SkillPlayer::PowerStart() {
  if (!BallPossess()) return;
  Begin({1.5f, 1.0f, 1.0f, "Skill_PowerShot", 0.1f, true});
  Invoke("PowerShot", 0.46666667f);
}

void SkillPlayer::PerfectPassStart() {
  targetPlayer = nullptr;
  targetPlayer = DetectPlayerFunc();
  if (!BallPossess() || !targetPlayer) return;
  Begin({1.5f, 1.0f, 0.8f, "Skill_PerfectPass", 0.1f, true});
  Invoke("PerfectPass", 0.43333334f);
  Invoke("PerfectPassFinish", 0.43333334f);
}

void SkillPlayer::InterceptStart() {
  if (!BallHasNoPossesor() || !BallInFront(3.0f) || !BallLastPossessedCheck(1.0f, 0.5f)) return;
  Begin({1.2f, 1.0f, 0.5f, "Skill_Intercept", 0.05f, true});
  Invoke("Intercept", 0.33333334f);
  Invoke("InterceptFinish", 0.56666666f);
}

void SkillPlayer::DirectShot() {
  if (!BallInRadius(5.0f) || !BallHasNoPossesor() || !BallLastPossessedCheck(0.3f, 1.0f)) return;
  Begin({1.5f, 1.0f, 1.0f, "Skill_Direct2", 0.1f, true});
  Invoke("DirectFinish", 0.43333334f);
}

void SkillPlayer::AirTrapStart() {
  if (!BallHasNoPossesor() || !(BallInFront(5.0f) || BallInRadius(2.0f)) || !BallLastPossessedCheck(0.5f, 0.8f) ||
      !BallInAir())
    return;
  player->_moveVelocity = camIniDir * 30.0f;
  Begin({0.7f, 1.0f, 0.3f, "Skill_AirTrap", 0.05f, true});
  Invoke("AirTrapFinish", 0.53333336f);
}

void SkillPlayer::JumpVolley() {
  if (!(BallInRadius(2.0f) || BallInFront(3.0f)) || !BallHasNoPossesor() || !BallLastPossessedCheck(0.5f, 1.3f) ||
      !BallInAir() || !BallHasNoPossesor())
    return;
  Begin({1.1f, 1.0f, 0.3f, "Skill_AirShot", 0.1f, true});
  player->_moveVelocity = camIniDir * 20.0f;  // the leap toward the ball, after taking it
  Invoke("JumpVolleyFinish", 0.46666667f);
}

void SkillPlayer::MagnusStart() {
  // A loose grounded ball in front also does, though the first check has already complained.
  if (!(BallPossess() || (BallInFront(3.0f) && BallHasNoPossesor() && BallNotAir()))) return;
  Begin({1.1f, 1.0f, 1.0f, "Skill_Magnus", 0.1f, true});
  Invoke("MagnusShot", 0.53333336f);
}

void SkillPlayer::SppedBurstStart() {
  if (!BallNoPossess()) return;
  player->timers.skillSpeedBurstTimer = 1.0f;  // no picking up the ball during the burst
  Begin({0.8f, 1.0f, 0.5f, "Skill_SpeedBurst", 0.1f, false});
  Invoke("SpeedBurst", 0.5f);
}

void SkillPlayer::FakeVolleyStart() {
  if (!BallInRadius(2.0f) || !BallHasNoPossesor() || !BallLastPossessedCheck(0.1f, 0.7f)) return;
  Begin({1.5f, 1.5f, 1.5f, "Skill_FakeVolley", 0.0f, true});
  Invoke("CamFinish", 0.6666667f);
  Invoke("FakeShot", 1.0f);
}

void SkillPlayer::AceDribbleStart() {
  if (!BallPossess()) return;
  player->_moveVelocity = Vector3::Zero();
  Begin({1.1f, 1.0f, 0.5f, "Skill_AceEater", 0.1f, true});
  Invoke("AceDribbleKick", 0.5833333f);
  Invoke("CamFinishAce", 0.75f);
  Invoke("AceDribbleDash", 0.9166667f);
}

void SkillPlayer::RolletoStart() {
  if (!BallPossess()) return;
  player->_moveVelocity = Vector3::Zero();
  Begin({1.1f, 1.0f, 1.0f, "Skill_PeekabooRoulette", 0.1f, true});
  Invoke("RolletoKick", 0.7f);
  Invoke("CamFinishAce", 0.8333333f);
  Invoke("RolletoDash", 0.8333333f);
}

void SkillPlayer::BicycleCounterStart() {
  if (!BallNoPossess() || !BallInAirHigh() || !BallInRadius(6.0f) || !BallLastPossessedCheck(0.5f, 1.3f)) return;
  Begin({2.0f, 2.0f, 2.0f, "Skill_Bicycle", 0.1f, true});
  Invoke("BicycleKick", 0.6f);
}

void SkillPlayer::TechnutmegStart() {
  if (!BallPossess()) return;
  cannotTrapBallAnim = 1.7f;
  player->_moveVelocity = Vector3::Zero();
  Begin({1.1f, 1.0f, 1.0f, "Skill_TechNutmeg", 0.1f, true});
  Invoke("TechMegKick", 0.96666664f);
  Invoke("TechMegDash", 1.2666667f);
}

void SkillPlayer::OneTwoStart() {
  targetPlayer = nullptr;
  targetPlayer = DetectTeammateSphere(25.0f);
  if (!BallPossess() || !targetPlayer) return;
  // Not a skill animation: the footballer stays in play, so no IsUsingSkill and no grace elsewhere.
  CooldownTimer();
  TraceSkill(true);
  OneTwoAction(false);
}

void SkillPlayer::ElasticoStart() {
  if (!BallPossess()) return;
  cannotTrapBallAnim = 0.7f;
  elasticoShootPressed = false;
  player->_moveVelocity = Vector3::Zero();
  Begin({1.1f, 1.0f, 1.0f, "Skill_Elastico", 0.1f, true});
  Invoke("ElasticoCamFinish", 0.8333333f);
  Invoke("ElasticKick", 0.96666664f);
  Invoke("ElasticDash", 1.1333333f);
}

// ------------------------------------------------------------------ timed steps

void SkillPlayer::Kick(const Vector3& force, const Vector3& curve, int curveType, bool isPass) {
  if (player) player->ShootBallCurve(player->ballRefPos, force, curve, curveType, {}, 0.0f, isPass);
}

void SkillPlayer::Shake(float magnitude, float roughness, float fadeIn, float fadeOut) {
  if (player && player->camShake) player->camShake->ShakeOnce(magnitude, roughness, fadeIn, fadeOut);
}

void SkillPlayer::Dash(const Vector3& velocity) {
  if (player) player->_moveVelocity = velocity;
}

void SkillPlayer::End() {
  if (player) player->IsUsingSkill = false;
}

void SkillPlayer::PowerShot() {
  Shake(2.0f, 15.0f, 0.0f, 1.5f);
  End();
  const Vector3 curve = world().random().Range(0, 2) == 1 ? R() : -R();
  Kick(F() * 80.0f + kUp * 3.0f, curve, 2);
}

void SkillPlayer::PerfectPass() {
  Shake(3.0f, 20.0f, 0.0f, 1.0f);
  if (Ball* ball = CurrentBall()) ball->TargetPos = targetPlayer;
  Kick(kUp * 30.0f + F() * 50.0f, Vector3::Zero(), 3, true);
}

void SkillPlayer::PerfectPassFinish() { End(); }

void SkillPlayer::Intercept() { Shake(1.3f, 15.0f, 0.0f, 0.5f); }

void SkillPlayer::InterceptFinish() { End(); }

void SkillPlayer::DirectFinish() {
  Shake(2.0f, 15.0f, 0.0f, 1.5f);
  End();
  Kick(F() * 60.0f, kUp, 5);
}

void SkillPlayer::AirTrapFinish() { End(); }

void SkillPlayer::JumpVolleyFinish() {
  Shake(2.0f, 15.0f, 0.0f, 2.0f);
  End();
  Kick(F() * 70.0f + kUp * 5.0f, -R(), 1);
}

void SkillPlayer::MagnusShot() {
  Shake(3.0f, 15.0f, 0.0f, 1.5f);
  End();
  Kick(F() * 80.0f + kUp * 20.0f - R() * 30.0f, R() - kUp * 0.3f, 4);
}

void SkillPlayer::SpeedBurst() {
  Shake(3.0f, 15.0f, 0.0f, 1.5f);
  End();
  Dash(F() * 80.0f);
}

void SkillPlayer::CamFinish() {
  Shake(2.0f, 15.0f, 0.0f, 0.6f);
  End();
}

void SkillPlayer::FakeShot() {
  Shake(3.0f, 20.0f, 0.0f, 2.0f);
  Kick(F() * 60.0f + kUp * 2.5f, kUp, 5);
}

void SkillPlayer::AceDribbleKick() {
  Shake(1.0f, 15.0f, 0.0f, 1.5f);
  Kick(FlatF() * 20.0f + kUp * 15.0f, Vector3::Zero(), 0);
}

void SkillPlayer::CamFinishAce() { End(); }

void SkillPlayer::AceDribbleDash() {
  Shake(1.0f, 15.0f, 0.0f, 1.5f);
  End();
  Dash(F() * 20.0f);
}

void SkillPlayer::RolletoKick() { Kick(FlatF() * 30.0f, Vector3::Zero(), 0); }

void SkillPlayer::RolletoDash() {
  Shake(1.0f, 15.0f, 0.0f, 1.5f);
  End();
  Dash(FlatF() * 25.0f);
}

void SkillPlayer::TechMegKick() { Kick(FlatF() * 15.0f, Vector3::Zero(), 0); }

void SkillPlayer::TechMegDash() {
  Shake(1.0f, 15.0f, 0.0f, 1.5f);
  End();
  Dash(FlatF() * 20.0f);
}

void SkillPlayer::BicycleKick() {
  Dash(Vector3::Zero());
  End();
  Shake(3.0f, 20.0f, 0.0f, 2.0f);
  Kick(F() * 70.0f, kUp * 0.5f, 5);
}

void SkillPlayer::ElasticoCamFinish() {}

void SkillPlayer::ElasticKick() {
  // A button pressed during the feint sends the ball to the camera's right, none to its left.
  const float s = elasticoShootPressed ? 1.0f : -1.0f;
  dashDirElastico = F() * 13.0f + R() * (13.0f * s) + kUp * 10.0f;
  Kick(dashDirElastico, Vector3::Zero(), 0);
}

void SkillPlayer::ElasticDash() {
  if (player) player->LookatcamCurrent(0.3f, dashDirElastico);
  End();
  Shake(1.0f, 15.0f, 0.0f, 1.5f);
  Dash(UnitOrZero(dashDirElastico) * 30.0f);
}

// ------------------------------------------------------------------ the One-Two

void SkillPlayer::OneTwoAction(bool end) {
  cannotTrapBallAnim = 0.2f;
  skillCooldownAction = 0.2f;
  if (!player) return;
  player->timers.ActionTimer = 0.2f;
  if (!targetPlayer) return;
  const Vector3 d = UnitOrZero(targetPlayer->transform().Position() - transform().Position());
  const float f = Vector3::Dot(d, transform().Forward());
  const float r = Vector3::Dot(d, transform().Right());
  const std::string suffix = end ? "_E" : "";
  const std::string right = "OneTwo_Right" + suffix;
  const std::string left = "OneTwo_Left" + suffix;
  // The footballer plays it as it stands: no turn of its body or view (see OneTwoShoot).
  if (f < -0.7f) {
    // Behind: the heel pass takes longer.
    Invoke("OneTwoShoot", 0.2f);
    if (r > 0.0f) player->PlayAnimation(right, 0.03f);
    if (r < 0.0f) player->PlayAnimation(left, 0.03f);
  } else if (r > 0.0f) {
    Invoke("OneTwoShoot", 0.1f);
    player->PlayAnimation(right, 0.03f);
  } else if (r < 0.0f) {
    Invoke("OneTwoShoot", 0.1f);
    player->PlayAnimation(left, 0.03f);
  }
}

void SkillPlayer::OneTwoEnd(Player* initiator) {
  if (!initiator) return;
  targetPlayer = initiator;
  OneTwoAction(true);
}

void SkillPlayer::OneTwoUpdate() {
  if (!player || !(player->timers.OneTwoTimer > 0.0f) || !player->OneTwoInititor) return;
  const Ball* ball = CurrentBall();
  if (!ball || ball->curPossesor() != player) return;
  player->timers.OneTwoTimer = 0.0f;
  OneTwoEnd(player->OneTwoInititor);
  player->OneTwoInititor = nullptr;
}

void SkillPlayer::OneTwoShoot() {
  if (!targetPlayer) return;
  if (Ball* ball = CurrentBall()) ball->TargetPos = targetPlayer;
  const Vector3 d = UnitOrZero(targetPlayer->transform().Position() - transform().Position());
  if (player) player->ShootBallCurve(OneTwoKickPoint(d), d * 40.0f, Vector3::Zero(), 7, {}, 0.0f, false);
}

GameObject* SkillPlayer::OneTwoKickPoint(const Vector3& towards) {
  if (!player || !player->ballRefPos) return nullptr;
  // The passer does not turn, so a ball played from in front of it to a
  // receiver behind would run into its own body: the pass leaves from the
  // foot on the receiver's side instead, as far out and as high as the ball
  // is held.
  const Vector3 held = player->ballRefPos->transform().LocalPosition();
  const Vector3 side = UnitOrZero(transform().InverseTransformDirection(Vector3(towards.x, 0.0f, towards.z)));
  if (side.SqrMagnitude() == 0.0f) return player->ballRefPos;
  if (!oneTwoKickPos_) {
    oneTwoKickPos_ = &world().CreateObject("OneTwoKickPos");
    oneTwoKickPos_->transform().SetParent(&transform(), false);
  }
  const float out = Vector3(held.x, 0.0f, held.z).Magnitude();
  oneTwoKickPos_->transform().SetLocalPosition(Vector3(side.x * out, held.y, side.z * out));
  return oneTwoKickPos_;
}

}  // namespace soccer
