/*
 * Turns a press on one of two skill slots into kicks, dashes, camera shakes and flags spread over
 * time. UseSkill checks the lock and the cooldown, freezes the view directions and picks a start
 * method, which tests the ball's state before StartTimeline applies the table's opening effects
 * and schedules its named steps. Those steps come back through RunStep to Do. SkillUpdate counts
 * the cooldowns and locks down by the physics step, while Update keeps the possession timers the
 * conditions read. The one-two skips the timeline: OneTwoAction schedules the pass, and the
 * receiver's own SkillUpdate sends it back.
 */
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

// Table terms on the up axis use this world direction rather than the view's own up, so looking
// down does not tilt the lift of a kick.
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// A length of 0.00001 or less gives exactly zero instead of a division by almost nothing, so a
// caller may compare the result with zero, as OneTwoKickPoint does.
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
  // 12.7 shows "12" and 0.9 shows "0". UseSkill already lets a timer of exactly 0 through, where
  // the label still reads "0".
  return timer < 0.0f ? std::string("就绪") : std::to_string(static_cast<int>(timer));
}

}  // namespace

// The table is static because the returned span only points at it and must outlive the call.
std::span<const RpcMethod> SkillPlayer::Rpcs() const {
  static const RpcMethod table[] = {
      MakeRpc<&SkillPlayer::Rpc_UseSkill>("Rpc_UseSkill", RpcSources::StateAuthority, RpcTargets::All),
  };
  return table;
}

// Pairs each step's name with its method, since StartTimeline and OneTwoAction hand Invoke a
// string. A new timed step needs a row here as well as its method.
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
  overlapScratch_.reserve(16);  // more than a test ever finds: a skill's first check allocates nothing
  // Read once: a loadout changed during the match is not this footballer's.
  const CustomizationManager* c = world().GetInstance<CustomizationManager>();
  // Without a customization manager both slots hold the same default skill.
  currentSkill = c ? c->GetFirstSelectedSkill() : CustomizationManager::defaultSkillData;
  currentSkill2 = c ? c->GetSecondSelectedSkill() : CustomizationManager::defaultSkillData;
  // Both skills start the match on a full cooldown.
  if (currentSkill->skill != SkillFlags::None) cooldownTimer = currentSkill->cooldown;
  if (currentSkill2->skill != SkillFlags::None) cooldownTimer2 = currentSkill2->cooldown;
}

// Both timers count downward from zero: zero means held just now, and -1.5 means free of that side
// for 1.5 seconds. Only the holder's side is reset, so the other keeps falling. Any footballer but
// this one counts as "others", teammates included. BallLastPossessedCheck reads the result.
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

// targetPlayer is a plain pointer that OneTwoShoot reads after a delay, so it has to be cleared
// here before it can dangle.
void SkillPlayer::OnDestroy() {
  // Nobody passes to a footballer that has gone.
  for (SkillPlayer* other : world().FindObjectsOfType<SkillPlayer>(true))
    if (other->targetPlayer == player) other->targetPlayer = nullptr;
}

// Null while there is no footballer, no match manager or no ball, so callers test the result
// before using it.
Ball* SkillPlayer::CurrentBall() const {
  return player && player->gameManager ? player->gameManager->currentBall : nullptr;
}

// ------------------------------------------------------------------ per tick

void SkillPlayer::SkillUpdate() {
  OneTwoUpdate();  // every footballer returns a one-two, bots included
  if (!player || player->isBot) {
    // A returned one-two also sets this lock. For a bot that value is overwritten here in the same
    // step.
    skillCooldownAction = -1.0f;  // bots never start skills, so they are never busy with one
    return;
  }
  // Zeroed before the subtraction below, so a step of 0.02 leaves the timers at -0.02: low enough
  // for the label to read ready and for UseSkill to pass.
  if (NoCD) cooldownTimer = cooldownTimer2 = 0.0f;
  // The fixed physics step, not the tick's delta time; nothing is clamped.
  const float step = world().time().fixedDeltaTime;
  skillCooldownAction -= step;
  cooldownTimer -= step;
  cooldownTimer2 -= step;
  cannotTrapBallAnim -= step;
  RefreshButtons();
}

// Brings both slots' buttons in line with their timers, skipping widgets that are not there. The
// shade's fill is the share of the cooldown left: 3 seconds of 12 give 0.25, a timer below zero
// clamps to 0, and a skill without cooldown gets 0 rather than a division by zero.
void SkillPlayer::RefreshButtons() {
  GameManager* gm = player->gameManager;
  if (!gm) return;
  // The skill data is held by reference, so going over the slots each step does not copy names and
  // numbers.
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
    // None marks an empty slot: its button is hidden and the rest of its widgets are left alone.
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
  // One lock covers both slots, so the second skill cannot start while the first still holds the
  // footballer.
  if (skillCooldownAction > 0.0f) return;
  // For a number other than 0 or 1 this binds the second slot, but nothing is read from it before
  // the range test on the next line turns the call away.
  const std::optional<SkillData>& slot = curskill == 0 ? currentSkill : currentSkill2;
  if ((curskill != 0 && curskill != 1) || !slot) return;
  // CooldownTimer, reached further down this same call, charges the slot noted here.
  curSkillUsed = curskill;
  const float timer = curskill == 0 ? cooldownTimer : cooldownTimer2;
  if (timer > 0.0f) return;  // still cooling down: nothing happens and nothing shows
  // The camera as it is now steers the whole skill, however the view moves meanwhile.
  Transform* view = player && player->cam ? &player->cam->transform()
                    : player && player->CameraPivot ? player->CameraPivot
                                                    : &transform();
  const Vector3 forward = view->Forward();
  // Flattened but not brought back to unit length: a view direction of (0, -0.87, 0.5) gives (0,
  // 0, 0.5).
  if (player) player->lookDirSet = Vector3(forward.x, 0.0f, forward.z);
  camIniDir = forward;
  camRightDir = view->Right();
  camUpDir = view->Up();
  ActivateSkill(slot->skill);
}

// starting_ is set only while the start method runs. That lets TraceSkill name the skill from
// inside the checks without passing it through each of them, and a start method must do its
// tracing before it returns.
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
    // An empty slot's None arrives here too. Nothing starts and no cooldown is charged; a value
    // without a name is logged as its number.
    default: {
      const std::string_view name = SkillFlagName(skill);
      world().log().Warning("Skill not implemented: " +
                            (name.empty() ? std::to_string(static_cast<int32_t>(skill)) : std::string(name)));
    }
  }
  starting_ = SkillFlags::None;
}

// Puts only the used slot back to its full cooldown. It is called once the conditions have passed,
// so a refused skill costs nothing.
void SkillPlayer::CooldownTimer() {
  if (curSkillUsed == 0 && currentSkill) cooldownTimer = currentSkill->cooldown;
  if (curSkillUsed == 1 && currentSkill2) cooldownTimer2 = currentSkill2->cooldown;
}

// Runs a skill from its table once its conditions hold. The "first" effects come before the lock
// and the animation, the "then" effects after the ball request and the action timer. A skill
// without a table changes nothing, and its cooldown is not charged either.
void SkillPlayer::StartTimeline(SkillFlags skill) {
  const SkillTimeline* t = SkillTimeline::Of(skill);
  if (!t || !player) return;
  for (const SkillEffect& e : t->first) Do(e);
  skillCooldownAction = t->lock;
  player->timers.SetDirLookTimer = t->look;
  CooldownTimer();
  // Within this class only End() clears this flag, through a step carrying the Ends effect, so a
  // new table should include one.
  player->IsUsingSkill = true;
  TraceSkill(true);
  player->PlayAnimation(t->state, t->fade);
  // Sent before the ball is requested, to warn the other peers that it is about to move.
  Rpc_UseSkill();
  if (t->takesBall) Request();
  player->timers.ActionTimer = t->action;
  for (const SkillEffect& e : t->then) Do(e);
  // In table order: two steps due together run in that order.
  for (const SkillStep& step : t->steps)
    if (!step.method.empty()) Invoke(step.method, step.at);
}

// Records a start, or a refusal with its message. Outside ActivateSkill there is no skill to name
// and nothing is written, and a footballer without a network object is recorded without an id.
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
  // The result is false on every path, so a condition can be written as "test || Fail(text)". Such
  // a condition shows its notice even when it is one side of an "or" whose other side then
  // succeeds.
  GameManager* gm = player ? player->gameManager : nullptr;
  if (!gm) return false;
  // A notice about a bot is not shown, so it is not traced either.
  if (!(fromFootballer && player->isBot)) TraceSkill(false, message);
  gm->Notification(message, 1.0f, fromFootballer ? player : nullptr);
  return false;
}

// The hits go into a buffer shared with the teammate searches, so this must not be called while
// looping over an earlier result. The ball may sit on a parent of the collider that was hit.
bool SkillPlayer::BallNear(const Vector3& centre, float radius) const {
  const GameManager* gm = player ? player->gameManager : nullptr;
  if (!gm) return false;
  world().Service<PhysicsWorld>().OverlapSphereNonAlloc(centre, radius, overlapScratch_, gm->ballLayer);
  for (Collider* c : overlapScratch_)
    if (c->gameObject().GetComponentInParent<Ball>()) return true;
  return false;
}

bool SkillPlayer::BallInRadius(float radius) {
  return BallNear(transform().Position(), radius) || Fail("需要附近有球");
}

// The sphere's centre lies one radius ahead, so it starts at the footballer and reaches twice the
// radius: 3 covers 0 to 6 ahead and up to 3 to each side at its middle.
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

// A loose ball passes as well as one held by somebody else; only a missing ball or one's own
// possession fails.
bool SkillPlayer::BallNoPossess() {
  const Ball* ball = CurrentBall();
  return (ball && ball->curPossesor() != player) || Fail("Cannot be used with ball");
}

// Both sides must have been off the ball for longer than their threshold. With 0.5 and 1.3, timers
// of -0.6 for self and -1.0 for others fail, because -1.0 is not below -1.3. The second threshold
// applies to teammates too.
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

// At a height of exactly 0.5 the ball counts neither as in the air nor as grounded.
bool SkillPlayer::BallNotAir() {
  const Ball* ball = CurrentBall();
  return (ball && ball->transform().Position().y < 0.5f) || Fail("Ball not grounded");
}

// Picks the farthest teammate inside the box, not the nearest: with two at 8 and 20, the one at 20
// gets the pass. Of two equally far, the first one listed stays. Finding nobody raises the notice
// and returns null.
Player* SkillPlayer::DetectPlayerFunc() {
  if (!player || !player->gameManager || !detectPlayerBox) return nullptr;
  GameManager& gm = *player->gameManager;
  // The box's world scale is its full size, so it is halved to get the extents from its centre.
  const Transform& box = detectPlayerBox->transform();
  Player* best = nullptr;
  float bestDistance = 0.0f;
  // Only the distance rule keeps the footballer itself out: it stands at distance zero.
  world().Service<PhysicsWorld>().OverlapBoxNonAlloc(box.Position(), box.LossyScale() * 0.5f, box.Rotation(),
                                                     overlapScratch_, gm.playerCheckLayer);
  for (Collider* c : overlapScratch_) {
    Player* other = FootballerOf(c);
    // IsSpawned is tested before the team is read, so an unspawned footballer drops out first.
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

// Returns the first teammate the query lists, which need not be the nearest. The sphere is centred
// on the footballer and would find it too, so its own network object is skipped explicitly.
Player* SkillPlayer::DetectTeammateSphere(float range) {
  if (!player || !player->gameManager) return nullptr;
  GameManager& gm = *player->gameManager;
  world().Service<PhysicsWorld>().OverlapSphereNonAlloc(transform().Position(), range, overlapScratch_,
                                                        gm.playerCheckLayer);
  for (Collider* c : overlapScratch_) {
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
  // The possessor is changed in the callback handed to RequestAuthority, so code following
  // Request() should not count on holding the ball yet. Without a ball, its authority handler or a
  // footballer nothing is asked for.
  Ball* ball = CurrentBall();
  if (!ball || !ball->auth || !player) return;
  Player* self = player;
  ball->auth->RequestAuthority(true, [ball, self] { ball->Rpc_ChangePossesorToAll(self->Object(), true); });
}

// Differs from Request() only in the first argument, false instead of true.
void SkillPlayer::RequestNoIframe() {
  Ball* ball = CurrentBall();
  if (!ball || !ball->auth || !player) return;
  Player* self = player;
  ball->auth->RequestAuthority(false, [ball, self] { ball->Rpc_ChangePossesorToAll(self->Object(), true); });
}

// The rest runs only where SendRpc returns false. The peer with state authority then leaves early,
// since it is the one that started the skill.
void SkillPlayer::Rpc_UseSkill(RpcInfo info) {
  if (SendRpc<&SkillPlayer::Rpc_UseSkill>(info)) return;
  if (HasStateAuthority()) return;
  // The skill is about to move the ball: this peer's footballers keep off it meanwhile.
  if (Ball* ball = CurrentBall()) ball->SkillWillMoveIt();
}

// ------------------------------------------------------------------ start operations
//
// Each checks its conditions in order and stops at the first that fails;
// then its timeline starts (SkillTimeline.cpp).

void SkillPlayer::PowerStart() {
  if (!BallPossess()) return;
  StartTimeline(SkillFlags::PowerShot);
}

// The teammate search comes before the possession test, so a press without the ball still changes
// targetPlayer, and one with neither raises two notices. The result stays in the field for the
// AimAtTarget effect.
void SkillPlayer::PerfectPassStart() {
  targetPlayer = nullptr;
  targetPlayer = DetectPlayerFunc();
  if (!BallPossess() || !targetPlayer) return;
  StartTimeline(SkillFlags::PerfectPass);
}

// The footballer must have been off the ball for over 1 second but others only for over 0.5, so
// one's own touch cannot be intercepted at once.
void SkillPlayer::InterceptStart() {
  if (!BallHasNoPossesor() || !BallInFront(3.0f) || !BallLastPossessedCheck(1.0f, 0.5f)) return;
  StartTimeline(SkillFlags::Intercept);
}

void SkillPlayer::DirectShot() {
  if (!BallInRadius(5.0f) || !BallHasNoPossesor() || !BallLastPossessedCheck(0.3f, 1.0f)) return;
  StartTimeline(SkillFlags::DirectShot);
}

// The front sphere reaches 10 ahead. The small one around the footballer also accepts a ball just
// behind it, though the front test has by then raised its notice.
void SkillPlayer::AirTrapStart() {
  if (!BallHasNoPossesor() || !(BallInFront(5.0f) || BallInRadius(2.0f)) || !BallLastPossessedCheck(0.5f, 0.8f) ||
      !BallInAir())
    return;
  StartTimeline(SkillFlags::AirTrap);
}

void SkillPlayer::JumpVolley() {
  if (!(BallInRadius(2.0f) || BallInFront(3.0f)) || !BallHasNoPossesor() || !BallLastPossessedCheck(0.5f, 1.3f) ||
      !BallInAir() || !BallHasNoPossesor())
    return;
  StartTimeline(SkillFlags::JumpingVolley);
}

void SkillPlayer::MagnusStart() {
  // A loose grounded ball in front also does, though the first check has already complained.
  if (!(BallPossess() || (BallInFront(3.0f) && BallHasNoPossesor() && BallNotAir()))) return;
  StartTimeline(SkillFlags::MagnusShot);
}

void SkillPlayer::SppedBurstStart() {
  if (!BallNoPossess()) return;
  StartTimeline(SkillFlags::SpeedBurst);
}

void SkillPlayer::FakeVolleyStart() {
  if (!BallInRadius(2.0f) || !BallHasNoPossesor() || !BallLastPossessedCheck(0.1f, 0.7f)) return;
  StartTimeline(SkillFlags::FakeVolley);
}

void SkillPlayer::AceDribbleStart() {
  if (!BallPossess()) return;
  StartTimeline(SkillFlags::AceDribble);
}

void SkillPlayer::RolletoStart() {
  if (!BallPossess()) return;
  StartTimeline(SkillFlags::Roulletto);
}

// BallNoPossess would accept a ball held by someone else, but Update keeps the others' timer at
// zero while they hold it, so the last check turns that case down.
void SkillPlayer::BicycleCounterStart() {
  if (!BallNoPossess() || !BallInAirHigh() || !BallInRadius(6.0f) || !BallLastPossessedCheck(0.5f, 1.3f)) return;
  StartTimeline(SkillFlags::BicycleCounter);
}

void SkillPlayer::TechnutmegStart() {
  if (!BallPossess()) return;
  StartTimeline(SkillFlags::TechNutmeg);
}

// Bypasses StartTimeline, so the cooldown and the trace are handled here and the locks in
// OneTwoAction. As in PerfectPassStart, the target is chosen before possession is tested.
void SkillPlayer::OneTwoStart() {
  targetPlayer = nullptr;
  targetPlayer = DetectTeammateSphere(OneTwoTimeline::kTeammateRange);
  if (!BallPossess() || !targetPlayer) return;
  // Not a skill animation: the footballer stays in play, so no IsUsingSkill and no grace elsewhere.
  CooldownTimer();
  TraceSkill(true);
  OneTwoAction(false);
}

void SkillPlayer::ElasticoStart() {
  if (!BallPossess()) return;
  StartTimeline(SkillFlags::Elastico);
}

// ------------------------------------------------------------------ timed steps

void SkillPlayer::RunStep(std::string_view method) {
  // A name without a table step does nothing. Effects run in table order, so a kick that stores
  // its force must stand before a dash or turn that uses it.
  if (const SkillStep* step = SkillTimeline::FindStep(method))
    for (const SkillEffect& e : step->effects) Do(e);
}

void SkillPlayer::Do(const SkillEffect& e) {
  using Kind = SkillEffect::Kind;
  switch (e.kind) {
    case Kind::None: break;
    case Kind::Shake: Shake(e.magnitude, e.roughness, e.fadeIn, e.fadeOut); break;
    case Kind::Ends: End(); break;
    case Kind::Kick: {
      // The curve is evaluated before the force. Both may draw from the random generator, so
      // swapping the two lines would hand each the other's draw.
      const Vector3 curve = Evaluate(e.curve);
      const Vector3 force = Evaluate(e.vector);
      // Kept as a vector because evaluating the table again could flip a coin or read the switch
      // differently, and the dash would then part from the kick.
      if (e.keepsKick) dashDirElastico = force;
      Kick(force, curve, e.curveType, e.isPass);
      break;
    }
    case Kind::Dash: Dash(Evaluate(e.vector)); break;
    case Kind::AimAtTarget:
      if (Ball* ball = CurrentBall()) ball->TargetPos = targetPlayer;
      break;
    case Kind::NoPickup:
      if (player) player->timers.skillSpeedBurstTimer = e.seconds;
      break;
    case Kind::NoTrapAnim: cannotTrapBallAnim = e.seconds; break;
    // Until the switch is set again, terms that depend on it take the negative side.
    case Kind::ClearSwitch: elasticoShootPressed = false; break;
    // Only the direction of the stored kick counts: (0, 3, 4) with speed 10 gives (0, 6, 8). A
    // zero kick stops the footballer.
    case Kind::DashAlongKick: Dash(UnitOrZero(dashDirElastico) * e.speed); break;
    case Kind::TurnToKick:
      if (player) player->LookatcamCurrent(e.seconds, dashDirElastico);
      break;
  }
}

// Turns a table vector into world space by summing axis times factor. With F() at (0, 0, 1), a
// term of 20 on it and one of 5 on up give (0, 5, 20).
Vector3 SkillPlayer::Evaluate(const CamVector& v) {
  // Added term by term in the table's order, from the first term rather than
  // from zero, so each sum is the one the table reads.
  Vector3 sum = Vector3::Zero();
  // Adding a negative zero to zero gives positive zero, so copying the first term keeps its
  // components exactly as they were.
  bool any = false;
  for (const CamTerm& t : v.terms) {
    Vector3 axis;
    switch (t.axis) {
      // The first empty axis ends the list, so terms placed after a gap are ignored.
      case CamAxis::None: return sum;
      case CamAxis::F: axis = F(); break;
      case CamAxis::FlatF: axis = FlatF(); break;
      case CamAxis::R: axis = R(); break;
      case CamAxis::U: axis = kUp; break;
    }
    float sign = 1.0f;
    // Only coin-flip terms draw from the generator, once each. Adding one to a table shifts the
    // draws that follow.
    if (t.sign == TermSign::CoinFlip) sign = world().random().Range(0, 2) == 1 ? 1.0f : -1.0f;
    if (t.sign == TermSign::ElasticoSwitch) sign = elasticoShootPressed ? 1.0f : -1.0f;
    const Vector3 term = axis * (t.k * sign);
    sum = any ? sum + term : term;
    any = true;
  }
  return sum;
}

// Table kicks leave from the point where the ball is held; the one-two chooses its own point and
// calls ShootBallCurve directly.
void SkillPlayer::Kick(const Vector3& force, const Vector3& curve, int curveType, bool isPass) {
  if (player) player->ShootBallCurve(player->ballRefPos, force, curve, curveType, {}, 0.0f, isPass);
}

void SkillPlayer::Shake(float magnitude, float roughness, float fadeIn, float fadeOut) {
  if (player && player->camShake) player->camShake->ShakeOnce(magnitude, roughness, fadeIn, fadeOut);
}

// Replaces the velocity instead of adding to it, so the vertical part is overwritten too.
void SkillPlayer::Dash(const Vector3& velocity) {
  if (player) player->_moveVelocity = velocity;
}

// Clears only the flag; the lock and the cooldown run on by themselves.
void SkillPlayer::End() {
  if (player) player->IsUsingSkill = false;
}

// These one-line methods exist because Methods() needs a member function for each name. The string
// must match the name of the step in the table, or the step passes without effect.
void SkillPlayer::PowerShot() { RunStep("PowerShot"); }
void SkillPlayer::PerfectPass() { RunStep("PerfectPass"); }
void SkillPlayer::PerfectPassFinish() { RunStep("PerfectPassFinish"); }
void SkillPlayer::Intercept() { RunStep("Intercept"); }
void SkillPlayer::InterceptFinish() { RunStep("InterceptFinish"); }
void SkillPlayer::DirectFinish() { RunStep("DirectFinish"); }
void SkillPlayer::AirTrapFinish() { RunStep("AirTrapFinish"); }
void SkillPlayer::JumpVolleyFinish() { RunStep("JumpVolleyFinish"); }
void SkillPlayer::MagnusShot() { RunStep("MagnusShot"); }
void SkillPlayer::SpeedBurst() { RunStep("SpeedBurst"); }
void SkillPlayer::CamFinish() { RunStep("CamFinish"); }
void SkillPlayer::FakeShot() { RunStep("FakeShot"); }
void SkillPlayer::AceDribbleKick() { RunStep("AceDribbleKick"); }
void SkillPlayer::CamFinishAce() { RunStep("CamFinishAce"); }
void SkillPlayer::AceDribbleDash() { RunStep("AceDribbleDash"); }
void SkillPlayer::RolletoKick() { RunStep("RolletoKick"); }
void SkillPlayer::RolletoDash() { RunStep("RolletoDash"); }
void SkillPlayer::TechMegKick() { RunStep("TechMegKick"); }
void SkillPlayer::TechMegDash() { RunStep("TechMegDash"); }
void SkillPlayer::BicycleKick() { RunStep("BicycleKick"); }
void SkillPlayer::ElasticoCamFinish() { RunStep("ElasticoCamFinish"); }
void SkillPlayer::ElasticKick() { RunStep("ElasticKick"); }
void SkillPlayer::ElasticDash() { RunStep("ElasticDash"); }

// ------------------------------------------------------------------ the One-Two

void SkillPlayer::OneTwoAction(bool end) {
  // Shared by the opening pass and the return. The holds are set before the target is looked at,
  // so they apply even when there is nobody to pass to.
  cannotTrapBallAnim = OneTwoTimeline::kHold;
  skillCooldownAction = OneTwoTimeline::kHold;
  if (!player) return;
  player->timers.ActionTimer = OneTwoTimeline::kHold;
  if (!targetPlayer) return;
  // As d has unit length, f is the cosine of the angle to the receiver and r tells the side. A
  // receiver 3 to the right and 4 ahead gives f = 0.8 and r = 0.6: the right-foot animation.
  const Vector3 d = UnitOrZero(targetPlayer->transform().Position() - transform().Position());
  const float f = Vector3::Dot(d, transform().Forward());
  const float r = Vector3::Dot(d, transform().Right());
  // The return plays its own pair of animations; its timing is that of the opening pass.
  const std::string suffix = end ? "_E" : "";
  const std::string right = "OneTwo_Right" + suffix;
  const std::string left = "OneTwo_Left" + suffix;
  // The footballer plays it as it stands: no turn of its body or view (see OneTwoShoot).
  constexpr float fade = OneTwoTimeline::kFade;
  if (f < OneTwoTimeline::kBehind) {
    // Behind: the heel pass takes longer.
    Invoke("OneTwoShoot", SkillDelay::kOneTwoPassBehind);
    if (r > 0.0f) player->PlayAnimation(right, fade);
    if (r < 0.0f) player->PlayAnimation(left, fade);
  } else if (r > 0.0f) {
    Invoke("OneTwoShoot", SkillDelay::kOneTwoPass);
    player->PlayAnimation(right, fade);
  } else if (r < 0.0f) {
    Invoke("OneTwoShoot", SkillDelay::kOneTwoPass);
    player->PlayAnimation(left, fade);
  }
}

// The initiator becomes the target, which OneTwoShoot reads once the delay is over, so the ball
// goes back to where it came from.
void SkillPlayer::OneTwoEnd(Player* initiator) {
  if (!initiator) return;
  targetPlayer = initiator;
  OneTwoAction(true);
}

// Waits until this footballer holds the ball while its one-two window is open, then returns it to
// the initiator.
void SkillPlayer::OneTwoUpdate() {
  if (!player || !(player->timers.OneTwoTimer > 0.0f) || !player->OneTwoInititor) return;
  const Ball* ball = CurrentBall();
  if (!ball || ball->curPossesor() != player) return;
  // Closing the window here and dropping the initiator below makes the return happen once, not on
  // each step the ball is held. The initiator is cleared last because OneTwoEnd still needs it.
  player->timers.OneTwoTimer = 0.0f;
  OneTwoEnd(player->OneTwoInititor);
  player->OneTwoInititor = nullptr;
}

// The direction is worked out at the moment of the kick, so it follows a receiver who moved during
// the delay. If the receiver has gone, OnDestroy has emptied the target and there is no pass.
void SkillPlayer::OneTwoShoot() {
  if (!targetPlayer) return;
  if (Ball* ball = CurrentBall()) ball->TargetPos = targetPlayer;
  const Vector3 d = UnitOrZero(targetPlayer->transform().Position() - transform().Position());
  if (player) player->ShootBallCurve(OneTwoKickPoint(d), d * OneTwoTimeline::kPassSpeed, Vector3::Zero(),
                                     OneTwoTimeline::kCurveType, {}, 0.0f, false);
}

GameObject* SkillPlayer::OneTwoKickPoint(const Vector3& towards) {
  if (!player || !player->ballRefPos) return nullptr;
  // The passer does not turn, so a ball played from in front of it to a
  // receiver behind would run into its own body: the pass leaves from the
  // foot on the receiver's side instead, as far out and as high as the ball
  // is held.
  const Vector3 held = player->ballRefPos->transform().LocalPosition();
  // The height is dropped in world space before turning into the footballer's own space, so a
  // receiver higher or lower does not shorten the sideways reach.
  const Vector3 side = UnitOrZero(transform().InverseTransformDirection(Vector3(towards.x, 0.0f, towards.z)));
  // A receiver straight above or below has no side, so the pass leaves from the usual point.
  if (side.SqrMagnitude() == 0.0f) return player->ballRefPos;
  // Made on the first pass and reused. As a child of the footballer it moves along with it, and
  // only its local position is set anew each time.
  if (!oneTwoKickPos_) {
    oneTwoKickPos_ = &world().CreateObject("OneTwoKickPos");
    oneTwoKickPos_->transform().SetParent(&transform(), false);
  }
  // The ball's horizontal distance is kept and swung round to the receiver's side. Held at (0.3,
  // 0.2, 0.4) it is 0.5 out, so a receiver straight behind gives (0, 0.2, -0.5).
  const float out = Vector3(held.x, 0.0f, held.z).Magnitude();
  oneTwoKickPos_->transform().SetLocalPosition(Vector3(side.x * out, held.y, side.z * out));
  return oneTwoKickPos_;
}

}  // namespace soccer
