/*
 * Keeps the ball's possession, kicks, flight and touch record in step across the peers of a match.
 * A kick enters at ShootBall, goes to the ball's state authority as RPC_ShootBall, which checks it
 * and launches the body, and comes back to the peers as Rpc_ShootBallAll for the touch record,
 * timers and effects. The touch record is worked on in plain pointers: WriteShotRecord copies them
 * into networked state on the authority, and ReadShotRecord copies them back elsewhere. A held
 * ball has a kinematic body and is pinned to its holder in LateUpdate, so code that frees it also
 * makes the body dynamic again.
 */
#include "game/ball/Ball.h"

#include <optional>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "game/ball/AuthorityHandler.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/trace/Trace.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/RpcMethod.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

namespace soccer {

namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Lengths up to 1e-5 give zero instead of a division by almost nothing, so a ball at rest simply
// has no flight direction.
Vector3 UnitOrZero(const Vector3& v) {
  const float m = v.Magnitude();
  return m > 1e-5f ? v / m : Vector3::Zero();
}

// The height of 1 is the top of the band in which FixedUpdate clears inAirCheck, so a ball put
// here does not count as airborne.
const Vector3 kCentreSpot(0.0f, 1.0f, 0.0f);

}  // namespace

std::span<const RpcMethod> Ball::Rpcs() const {
  static const RpcMethod table[] = {
      // Only the ball's state authority hands the ball over: every caller acts in
      // an authority callback, and anyone else naming a possessor is lying.
      MakeRpc<&Ball::Rpc_ChangePossesorToAll>("Rpc_ChangePossesorToAll", RpcSources::StateAuthority,
                                              RpcTargets::All),
      MakeRpc<&Ball::RPC_ShootBall>("RPC_ShootBall", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Ball::Rpc_ShootBallAll>("Rpc_ShootBallAll", RpcSources::StateAuthority, RpcTargets::All),
  };
  return table;
}

std::span<const NamedMethod> Ball::Methods() const {
  static const NamedMethod table[] = {Named<&Ball::MCCheck>("MCCheck")};
  return table;
}

// Both positions start where the ball stands; left at the origin, the first FixedUpdate would
// measure a jump from there as speed.
void Ball::Awake() {
  gameManager = world().FindObjectOfType<GameManager>();
  lastPosition = transform().Position();
  lastSpeedRingPos = lastPosition;
}

void Ball::Spawned() {
  spawned = true;
  // The string has to match the entry in Methods(). The first check comes after one second, then
  // one follows every second.
  InvokeRepeating("MCCheck", 1.0f, 1.0f);
}

void Ball::Despawned(NetworkRunner&, bool) { spawned = false; }

// The spawn tests come first because CurPossessorNO is networked state. The returned footballer is
// not tested for being spawned, which is why ScoringCarrier and Rpc_ChangePossesorToAll test that
// themselves.
Player* Ball::curPossesor() const {
  if (!spawned || !IsSpawned()) return nullptr;
  NetworkObject* holder = CurPossessorNO.Get();
  return holder ? holder->GetComponent<Player>() : nullptr;
}

namespace {
// FootballerOf and ObjectOf convert the touch record between networked objects and players. Both
// turn a footballer that is not spawned into null, so one who has left reads as no touch at all.
Player* FootballerOf(NetworkObject* object) {
  Player* p = object && object->IsValid() ? object->GetComponent<Player>() : nullptr;
  return p && p->IsSpawned() ? p : nullptr;
}
NetworkObject* ObjectOf(const Player* p) { return p && p->IsSpawned() ? p->Object() : nullptr; }
}  // namespace

// Runs only on the state authority and ReadShotRecord only off it, so on one peer the two never
// copy against each other. Callers may therefore call it freely after changing the pointers.
void Ball::WriteShotRecord() {
  if (!spawned || !IsSpawned() || !HasStateAuthority()) return;
  LastTouchedRedNO = ObjectOf(LastTouchedRed);
  LastTouchedBlueNO = ObjectOf(LastTouchedBlue);
  SecondLastTouchedRedNO = ObjectOf(SecondLastTouchedRed);
  SecondLastTouchedBlueNO = ObjectOf(SecondLastTouchedBlue);
}

void Ball::ReadShotRecord() {
  if (!spawned || !IsSpawned() || HasStateAuthority()) return;
  LastTouchedRed = FootballerOf(LastTouchedRedNO.Get());
  LastTouchedBlue = FootballerOf(LastTouchedBlueNO.Get());
  SecondLastTouchedRed = FootballerOf(SecondLastTouchedRedNO.Get());
  SecondLastTouchedBlue = FootballerOf(SecondLastTouchedBlueNO.Get());
}

// A scorer who is no longer a footballer leaves the record alone, but with a valid scorer a null
// or departed assister clears the second slot: the goal then has no assist.
void Ball::TakeGoalCredit(bool blueScored, NetworkObject* scorer, NetworkObject* assister) {
  Player* const s = FootballerOf(scorer);
  if (!s) return;
  (blueScored ? LastTouchedBlue : LastTouchedRed) = s;
  (blueScored ? SecondLastTouchedBlue : SecondLastTouchedRed) = FootballerOf(assister);
  WriteShotRecord();
}

const Player* Ball::ScoringCarrier(bool blueScored) const {
  const Player* holder = curPossesor();
  if (!holder || !holder->IsSpawned()) return nullptr;
  return holder->TeamID.Get() == (blueScored ? Team::Blue : Team::Red) ? holder : nullptr;
}

NetworkObject* Ball::ScorerObject(bool blueScored) const {
  if (const Player* carrier = ScoringCarrier(blueScored)) return ObjectOf(carrier);
  return ObjectOf(blueScored ? LastTouchedBlue : LastTouchedRed);
}

// Say Blue's last shooter is A and the one before him B. If the ball is free in the net, B
// assists. If C of Blue carried it in, A assists; if A carried it in himself, B does.
NetworkObject* Ball::AssisterObject(bool blueScored) const {
  const Player* last = blueScored ? LastTouchedBlue : LastTouchedRed;
  const Player* second = blueScored ? SecondLastTouchedBlue : SecondLastTouchedRed;
  // The carry counts as his touch, as a shot of his would: the last shooter
  // before him assists, or, when that was himself, the one before that.
  if (const Player* carrier = ScoringCarrier(blueScored)) return ObjectOf(last == carrier ? second : last);
  return ObjectOf(second);
}

void Ball::Render() { ReadShotRecord(); }

void Ball::ForgetPlayer(const Player* player) {
  // A possessor that goes leaves a free ball, at once where this peer holds it.
  if (player && curPossesor() == player && HasStateAuthority()) {
    // The possessor is networked, so only the authority clears it. The body was kinematic while
    // held and would hang in the air if it were not released here.
    CurPossessorNO = nullptr;
    if (rb) rb->SetKinematic(false);
  }
  // These are plain pointers and would dangle once the player is destroyed, so each peer clears
  // its own. With TargetPos gone, a running curve falls back to curveDirTemp.
  for (Player** p : {&lastPossesedByClientSide_, &LastTouchedRed, &LastTouchedBlue, &SecondLastTouchedRed,
                     &SecondLastTouchedBlue, &TargetPos})
    if (*p == player) *p = nullptr;
  WriteShotRecord();
}

// ------------------------------------------------------------------ grace

void Ball::PassSeen(bool byOpponent) {
  // The grace setters overwrite what is left on a timer instead of keeping the longer value, so
  // the last event decides. A teammate's pass leaves the volley timer as it was.
  if (byOpponent) iframesVolley_ = kVolleyGraceAfterPass;
  iFramesPossess_ = kGraceAfterPassSeen;
  iFramesShoot_ = kGraceAfterPassSeen;
}

void Ball::ChargedShotSeen() { iFramesShoot_ = kShotGraceWhileCharging; }

void Ball::OneTwoSeen(float possessGrace) { iFramesPossess_ = possessGrace; }

void Ball::SkillWillMoveIt() {
  iFramesPossess_ = kGraceWhileSkillMovesIt;
  iFramesShoot_ = kGraceWhileSkillMovesIt;
}

void Ball::GoalScoredGrace() { iFramesPossess_ = kGraceAfterGoal; }

void Ball::AuthorityWentToAnotherPeer() { iFramesPossess_ = kGraceAfterAuthorityMoved; }

// The timers run on below zero without a clamp; the test is for being above zero, so a negative
// value just means open.
void Ball::ShotGraceRunsDown(float dt) { iFramesShoot_ -= dt; }

void Ball::KeeperCaughtIt() {
  iFramesPossess_ = kGraceAfterKeeperCatch;
  iFramesShoot_ = kGraceAfterKeeperCatch;
}

void Ball::HeldByAnother() { iFramesPossess_ = kGraceWhileHeldByAnother; }

void Ball::HeldBySelf() { iFramesPossess_ = kGraceWhileHeldBySelf; }

void Ball::PossessGraceRunsDown(float dt) { iFramesPossess_ -= dt; }

// The shoot timer is left alone: only taking and volleying are opened.
void Ball::OpenForOneTwo() {
  iFramesPossess_ = kOpen;
  iframesVolley_ = kOpen;
}

void Ball::VolleyGraceRunsDown(float dt) { iframesVolley_ -= dt; }

void Ball::PossessorSeen(Player* possessor) { lastPossesedByClientSide_ = possessor; }

void Ball::ResetOnSpot(Vector3 at) {
  CurPossessorNO = nullptr;
  lastPossesedByClientSide_ = nullptr;
  // Still on the spot: no spin left, and no bend of a shot still pushing it.
  curveTypeTemp = 0;
  TargetPos = nullptr;
  if (rb) {
    // Released before the velocities are cleared, because a ball that was held still has a
    // kinematic body.
    rb->SetKinematic(false);
    rb->SetPosition(at);
    rb->SetVelocity(Vector3::Zero());
    rb->SetAngularVelocity(Vector3::Zero());
  }
  transform().SetPosition(at);
}

// Passing true skips the grace test in Rpc_ChangePossesorToAll; a null holder leaves the ball
// free.
void Ball::ResetHeldBy(NetworkObject* holder) {
  Rpc_ChangePossesorToAll(holder, true);
  lastPossesedByClientSide_ = nullptr;
}

// ------------------------------------------------------------------ possession

void Ball::Rpc_ChangePossesorToAll(NetworkObject* playerNO, bool ignoreIframes, RpcInfo info) {
  // A true result from SendRpc ends the call on this peer; the rest is the receiving side and runs
  // only when it returns false.
  if (SendRpc<&Ball::Rpc_ChangePossesorToAll>(info, playerNO, ignoreIframes)) return;
  // A possessor is a footballer of this session; any other object, or one
  // that has already left, would pin the ball to nothing. None frees it.
  const Player* holder = playerNO && playerNO->IsValid() ? playerNO->GetComponent<Player>() : nullptr;
  // Null passes this test on purpose, as it is the way to free the ball. The test stands before
  // the grace check, so a bad claim is counted even while a grace runs.
  if (playerNO && (!holder || !holder->IsSpawned())) {
    RefuseClaim("Rpc_ChangePossesorToAll: the possessor named is not a footballer of this session", info);
    return;
  }
  if (iFramesPossess_ > 0 && !ignoreIframes) return;  // this peer's grace still runs
  CurPossessorNO = playerNO;
  // Kinematic while held, so that gravity and collisions do not pull the ball from its holder;
  // dynamic again when nobody is named.
  if (rb) rb->SetKinematic(holder != nullptr);
  // Moves the ball to the new holder at once instead of waiting for the next LateUpdate. It does
  // nothing for a free ball.
  PinToPossessor();
}

void Ball::RefuseClaim(const char* what, const RpcInfo& info) {
  // With this count the log gets refusals 1, 100, 200 and so on, while 2 to 99 pass silently.
  ++refusedClaims;
  // A lying peer may repeat itself: the count keeps every one, the log the first.
  if (refusedClaims == 1 || refusedClaims % 100 == 0)
    world().log().Warning(std::string(what) + " (from " + info.Source.ToString() + ", " +
                          std::to_string(refusedClaims) + " refused); dropped");
}

void Ball::PinToPossessor() {
  const Player* holder = curPossesor();
  if (!holder || !holder->ballRefPos) return;
  const Vector3 at = holder->ballRefPos->transform().Position();
  transform().SetPosition(at);
  // Moving lastPosition along means FixedUpdate sees no motion from the pinning, so the smoothed
  // velocity of a carried ball fades towards zero.
  lastPosition = at;
}

// Unlike ResetOnSpot, this moves the ball and frees its body but leaves its velocity, spin and
// possessor as they were.
void Ball::PutBackInPlay() {
  transform().SetPosition(kCentreSpot);
  if (rb) {
    rb->SetPosition(kCentreSpot);
    rb->SetKinematic(false);
  }
  // A teleport is no motion: the velocity estimate must not see a jump.
  lastPosition = kCentreSpot;
}

void Ball::MCCheck() {
  const Vector3 p = transform().Position();
  // The box test is strict, so x = 51 is still in play. Behind the end walls, a ball at (47, 0.5,
  // 6) is put back because 6 is past the goal mouth's 4.2, while one at (47, 0.5, 0) lies inside
  // the goal and stays.
  if (p.x < -kFieldX || p.x > kFieldX || p.z > kFieldZ || p.z < -kFieldZ || BehindTheEndWalls(p)) PutBackInPlay();
  // Counts seconds spent outside the height band of -1 to 1, so a ball stuck up on something
  // returns after ten of them.
  if (inAirCheck > 10.0f) PutBackInPlay();
  if (!spawned || !IsSpawned() || !rb) return;
  // A free ball with a kinematic body would never move again; the authority repairs that state
  // here.
  if (HasStateAuthority() && CurPossessorNO.Get() == nullptr && rb->IsKinematic()) rb->SetKinematic(false);
  TakeOverFromLeaver();
}

// Callers must have checked that the ball is spawned and has a body, since neither is tested here.
void Ball::TakeOverFromLeaver() {
  NetworkRunner* runner = Runner();
  NetworkObject* holder = nullptr;
  // Only the master client claims, so the remaining peers do not compete. The lookup is used just
  // for its result: no player object for the authority's player means that player is gone.
  if (runner->IsSharedModeMasterClient() && !runner->TryGetPlayerObject(Object()->StateAuthority(), holder)) {
    Object()->RequestStateAuthority();  // its authority peer has left
    rb->SetKinematic(false);
  }
}

// At the leave notice rather than at the next check: the match waits for nobody.
void Ball::PlayerLeft(PlayerRef) {
  // The leaver's identity is not needed, because TakeOverFromLeaver looks at whether the ball's
  // own authority is still present.
  if (spawned && IsSpawned() && rb) TakeOverFromLeaver();
}

// ------------------------------------------------------------------ shots

void Ball::ShootBall(Vector3 startPos, Vector3 Force, Vector3 curve, int curveType, Player* bot, bool isPass) {
  {
    TraceEvent shot = Trace::Of(world()).Event("shot");
    shot.Obj("obj", bot && bot->IsSpawned() && bot->Object() ? std::optional<uint32_t>(bot->Object()->Id())
                                                             : std::nullopt)
        .Num("force", Force.Magnitude())
        .Int("curveType", curveType)
        .Bool("pass", isPass);
  }
  // A bot's kick is this peer's own, so the announcement would name this
  // peer's footballer, the player, as the shooter: it names the bot instead.
  const bool botKick = bot && bot->isBot && bot->IsSpawned();
  // Rpc_ShootBallAll takes this pointer and clears it. If it is null after the call below, the
  // kick was applied on this peer and the bot is already recorded; if it is still set, the
  // announcement did not run here.
  botKicker_ = botKick ? bot : nullptr;
  RPC_ShootBall(startPos, Force, curve, curveType, isPass);
  const bool announced = botKick && !botKicker_;
  // Cleared in either case, so a later announcement cannot credit this bot with someone else's
  // kick.
  botKicker_ = nullptr;
  if (!botKick || announced) return;
  // Applied elsewhere: the bot is recorded here on top of what arrives.
  const Team team = bot->TeamID;
  // The bot's team shifts by one: with A as Red's last shooter, a kick by bot B gives B last and A
  // second. An empty last slot leaves the second as it is.
  if (team == Team::Red) {
    if (LastTouchedRed) SecondLastTouchedRed = LastTouchedRed;
    LastTouchedRed = bot;
  } else if (team == Team::Blue) {
    if (LastTouchedBlue) SecondLastTouchedBlue = LastTouchedBlue;
    LastTouchedBlue = bot;
  }
  WriteShotRecord();
}

// Runs on the ball's state authority. Limits are inclusive, so a force of exactly 200 passes. The
// finite tests are needed beside them because a NaN compares false with every limit and would slip
// through.
void Ball::RPC_ShootBall(Vector3 startPos, Vector3 Force, Vector3 Curve, int32_t curveType, bool ispass,
                         RpcInfo info) {
  if (SendRpc<&Ball::RPC_ShootBall>(info, startPos, Force, Curve, curveType, ispass)) return;
  // Any peer may send a shot: only numbers a footballer can kick are applied.
  if (!IsFinite(startPos) || !IsFinite(Force) || !IsFinite(Curve) || Force.Magnitude() > kMaxShotForce ||
      Curve.Magnitude() > kMaxShotCurve || std::fabs(startPos.x) > kFieldX || std::fabs(startPos.z) > kFieldZ ||
      startPos.y < -1.0f || startPos.y > 50.0f) {
    world().log().Warning("RPC_ShootBall: a shot with impossible numbers was dropped");
    return;
  }
  // An unknown curve type becomes 0, a straight shot, which keeps the index into animCurves valid
  // in SimulatePhysics.
  if (curveType < 0 || static_cast<size_t>(curveType) >= animCurves.size()) curveType = 0;
  if (rb) {
    rb->SetKinematic(false);
    rb->SetPosition(startPos);
    // The force is the launch velocity itself: a Force of length 60 leaves at speed 60 whatever
    // the body's mass.
    rb->SetVelocity(Force);
  }
  transform().SetPosition(startPos);
  // The jump to the start position must not count as motion in the velocity estimate.
  lastPosition = startPos;
  // Taken from the same clock SimulatePhysics reads, so their difference is the flight time at
  // which the strength curve is evaluated.
  startTime = Runner()->SimulationTime();
  curveDirTemp = Curve;
  curveTypeTemp = curveType;
  // Without this, LateUpdate would pin the ball back to the kicker.
  CurPossessorNO = nullptr;
  // A force of exactly 40 still picks effect 0; anything above picks 1.
  Rpc_ShootBallAll(Force.Magnitude() > 40.0f ? 1 : 0, ispass);
}

void Ball::Rpc_ShootBallAll(int32_t particleNo, bool ispass, RpcInfo info) {
  if (SendRpc<&Ball::Rpc_ShootBallAll>(info, particleNo, ispass)) return;
  IsPass = ispass;
  // The source of this call is the ball's state authority, so the lookup finds the kicker because
  // a kicker takes that authority before shooting.
  NetworkObject* sourceObject = Runner()->GetPlayerObject(info.Source);
  Player* shooter = sourceObject ? sourceObject->GetComponent<Player>() : nullptr;
  // Only the call invoked locally may use the bot; on other peers the pointer concerns a different
  // kick.
  if (botKicker_ && info.IsInvokeLocal) shooter = botKicker_;
  botKicker_ = nullptr;
  if (shooter && shooter->IsSpawned()) {
    if (gameManager && (shooter == gameManager->curGKBLUE() || shooter == gameManager->curGKRED()))
      return;  // a goalkeeper's kick leaves the bookkeeping, the timers and the effects alone
  }
  // The authority keeps the touch record and the others read it from the
  // ball's state, which may come before this call or without it.
  if (shooter && shooter->IsSpawned() && HasStateAuthority()) {
    const Team team = shooter->TeamID;
    // A kick also wipes the other team's two slots, so an earlier touch there earns no credit
    // later. With Red A and Blue X recorded, a kick by Red's B leaves Red with B and A, and Blue
    // with nobody.
    if (team == Team::Red) {
      if (LastTouchedRed) SecondLastTouchedRed = LastTouchedRed;
      SecondLastTouchedBlue = nullptr;
      LastTouchedRed = shooter;
      LastTouchedBlue = nullptr;
    } else if (team == Team::Blue) {
      if (LastTouchedBlue) SecondLastTouchedBlue = LastTouchedBlue;
      LastTouchedBlue = shooter;
      SecondLastTouchedRed = nullptr;
      LastTouchedRed = nullptr;
    }
    WriteShotRecord();
  }
  iFramesShoot_ = 0.0f;
  iframesVolley_ = kVolleyGraceAfterKick;
  if (audio) {
    audio->pitch = world().random().Range(1.0f, 1.3f);
    audio->volume = 1.0f;
    audio->minDistance = 2.0f;
    audio->maxDistance = 30.0f;
    if (bounceSound) audio->PlayOneShot(bounceSound);
  }
  // Also silences the bounce sound for half a second, since the kick itself turns the velocity
  // sharply and FixedUpdate would take that for a bounce.
  soundCD = 0.5f;
  if (particleNo >= 0 && static_cast<size_t>(particleNo) < kickParticles.size() && kickParticles[particleNo])
    kickParticles[static_cast<size_t>(particleNo)]->Play();
}

// ------------------------------------------------------------------ flight

void Ball::FixedUpdateNetwork() {
  SimulatePhysics();
  WriteShotRecord();  // whatever changed the record this tick
}

void Ball::SimulatePhysics() {
  if (!rb) return;
  // Without a game manager the ray can hit no layer, so the ball gets the lower drag of the air.
  const LayerMask ground = gameManager ? gameManager->groundLayer : LayerMask::Nothing();
  const bool onGround =
      world().Service<PhysicsWorld>().Raycast(transform().Position(), Vector3::Down(), 0.2f, ground).has_value();
  rb->drag = onGround ? 1.5f : 1.0f;
  // Type 0 is a plain shot: after the drag, only the physics engine moves it.
  if (curveTypeTemp == 0) return;
  if (curveTypeTemp < 0 || static_cast<size_t>(curveTypeTemp) >= animCurves.size()) {
    curveTypeTemp = 0;
    return;
  }
  NetworkRunner& runner = *Runner();
  const StrengthCurve& curve = animCurves[static_cast<size_t>(curveTypeTemp)];
  const float t = runner.SimulationTime() - startTime;
  const float s = curve.Evaluate(t);
  const float T = curve.LastKeyTime();
  // Zero at rest, which removes the brake. In flight the brake is 0.8 of the push: a push of
  // length 10 across the path adds 8 against it, before the scaling by tick length.
  const Vector3 flight = UnitOrZero(rb->Velocity());
  Vector3 f;
  // With a target the force points at his current position every tick, so the shot homes in on
  // him; otherwise it keeps the fixed direction and length given by the kick.
  if (TargetPos) {
    const Vector3 towards = TargetPos->transform().Position() - transform().Position();
    f = (towards.Magnitude() < 1e-5f ? Vector3::Zero() : towards.Normalized()) * s;
  } else {
    f = curveDirTemp * s;
  }
  // The second term brakes along the flight as much as the side force pushes.
  rb->AddForce((f - flight * (f.Magnitude() * 0.8f)) * (runner.DeltaTime() * 1000.0f));
  // The script ends a tenth of a second before the last key: with that key at 1.5, the first tick
  // past 1.4 is the last one pushed. An empty curve gives T = 0 and ends on its first tick.
  if (t > T - 0.1f) {
    curveTypeTemp = 0;
    TargetPos = nullptr;
  }
}

void Ball::FixedUpdate() {
  if (!rb) return;
  const float step = world().time().fixedDeltaTime;
  // Interpolation is off while the body is kinematic, because the position then comes from the
  // pinning and not from the physics steps.
  rb->interpolation = rb->IsKinematic() ? RigidbodyInterpolation::None : RigidbodyInterpolation::Interpolate;
  const Vector3 p = transform().Position();
  if (p.y > 1.0f || p.y < -1.0f)
    inAirCheck += step;
  else
    inAirCheck = 0.0f;
  // A zero step would divide by zero, so the estimate then keeps its old value.
  if (step > 0.0f) {
    const Vector3 measured = (p - lastPosition) / step;
    // Scales the smoothing to the step. With a factor of 0.1, a step of 1/60 s gives k = 0.1, and
    // one of 0.02 s gives 1 - 0.9^1.2, about 0.119.
    const float k = Mathf::Clamp01(1.0f - std::pow(1.0f - smoothingFactor, step * 60.0f));
    vel = vel + (measured - vel) * k;  // 0.1 per 1/60 s whatever the step
  }
  lastPosition = p;
  curvel = vel;
  soundCD -= step;
  // Zeroed while held, and lastVelocity takes this value at the end, so neither carrying the ball
  // nor the first step after release is judged as a bounce.
  if (curPossesor()) curvel = Vector3::Zero();
  if (lastVelocity.SqrMagnitude() >= 1e-10f && vel.SqrMagnitude() >= 1e-10f) {
    // The product can be zero when curvel is, and the angle then stays 0. The clamp below keeps a
    // rounding error just past 1 from making acos return NaN.
    const float lengths = lastVelocity.Magnitude() * curvel.Magnitude();
    float angle = 0.0f;
    if (lengths >= 1e-15f)
      angle = std::acos(Mathf::Clamp(Vector3::Dot(lastVelocity, curvel) / lengths, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    if (angle > angleThreshold && vel.Magnitude() > 3.0f && soundCD < 0.0f) {
      if (audio) {
        audio->pitch = world().random().Range(0.8f, 1.2f);
        audio->volume = 1.0f;
        audio->minDistance = 2.0f;
        audio->maxDistance = 30.0f;
        if (bounceSound) audio->PlayOneShot(bounceSound);
      }
      soundCD = 0.5f;
    }
  }
  lastVelocity = curvel;
}

// The trail is switched on first each frame, and possession or a goal then switches it off, so it
// comes back by itself once neither holds.
void Ball::LateUpdate() {
  if (trail) {
    trail->emitting = true;
    trail->time = 0.2f;
  }
  if (curPossesor()) {
    if (trail) {
      trail->time = 0.0f;
      trail->emitting = false;
    }
    PinToPossessor();
  }
  // The manager must be spawned before GoalScored is read.
  if (spawned && IsSpawned() && gameManager && gameManager->IsSpawned() && gameManager->GoalScored && trail) {
    trail->time = 0.0f;
    trail->emitting = false;
  }
  SpeedRingsUpdate();
}

void Ball::SpeedRingsUpdate() {
  const Vector3 p = transform().Position();
  if (speedRings) speedRings->emissionEnabled = false;  // rings are only emitted by hand
  // Slowing to 30 or being held resets the spacing, so the next fast flight shows its first ring
  // at once.
  if (vel.Magnitude() <= 30.0f || curPossesor()) {
    hasEmittedOnce = false;
    distanceSinceLastEmit = 0.0f;
    lastSpeedRingPos = p;
    return;
  }
  if (speedRings && !speedRings->IsPlaying()) speedRings->Play();
  distanceSinceLastEmit += Vector3::Distance(lastSpeedRingPos, p);
  lastSpeedRingPos = p;
  // After the first ring, one follows per five units of path. Moves of 3 and 3 reach 6 and emit
  // one; the count restarts at zero, so the extra 1 is not carried over.
  if (hasEmittedOnce && distanceSinceLastEmit < emitDistance) return;
  if (speedRings) {
    ParticleEmitParams ring;
    ring.rotation3D = Quaternion::LookRotation(UnitOrZero(vel)).EulerAngles();
    speedRings->Emit(ring, 1);
  }
  hasEmittedOnce = true;
  distanceSinceLastEmit = 0.0f;
}

}  // namespace soccer
