/*
 * Drives one footballer on each peer: it reads input, moves the body, plays animations and acts on
 * the ball, with the football rules in between. A network tick processes input, then possession,
 * then a stored teleport; physics steps check passes and tackles; frames count down the timers and
 * test whether the ball is in reach. These loops talk through shared fields such as the timers,
 * the hold times, BallNearby and _moveVelocity. Kicks and possession first request authority over
 * the ball and act in the callback. Remote peers learn of animations through RPC_SyncAnim.
 */
#include "game/player/Player.h"
#include "game/player/Goalkeeping.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerPresentation.h"
#include "game/player/QuickChat.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/ball/AuthorityHandler.h"
#include "game/ball/Ball.h"
#include "game/bots/AIBot.h"
#include "game/input/PlayerInput.h"
#include "game/match/GKBox.h"
#include "game/match/GameManager.h"
#include "game/match/RoundTrip.h"
#include "game/menus/AdManager.h"
#include "game/player/AnimationReaction.h"
#include "game/player/PlayerLooks.h"
#include "game/progression/CustomizationManager.h"
#include "game/skills/SkillPlayer.h"
#include "game/audio/RootMotionHandler.h"
#include "game/trace/Trace.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/RpcMethod.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"

namespace soccer {

namespace {

void SetShown(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// NaN compares false with any limit, so a length check alone would let it through to the teleport.
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Moves `value` towards `target` by the fraction k (0 … 1).
Vector3 Approach(const Vector3& value, const Vector3& target, float k) { return value + (target - value) * k; }

}  // namespace

// Six calls may come from any peer and run on the footballer's authority, which is why their
// bodies check the sender with FromOwnerOrMatch. RPC_SyncAnim goes the other way, from the
// authority to all.
std::span<const RpcMethod> Player::Rpcs() const {
  static const RpcMethod table[] = {
      MakeRpc<&Player::RPC_SetTeam>("RPC_SetTeam", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Player::RPC_NotifyTooManyOnTeam>("RPC_NotifyTooManyOnTeam", RpcSources::All,
                                                RpcTargets::StateAuthority),
      MakeRpc<&Player::RPC_GKLOCKEDUI>("RPC_GKLOCKEDUI", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Player::RPC_Teleport>("RPC_Teleport", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Player::RPC_TeleportDebuff>("RPC_TeleportDebuff", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Player::RPC_TeleportGameEnd>("RPC_TeleportGameEnd", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Player::RPC_SyncAnim>("RPC_SyncAnim", RpcSources::StateAuthority, RpcTargets::All),
  };
  return table;
}

// The names that the Invoke, InvokeRepeating and CancelInvoke strings refer to, here and in
// Goalkeeping. Renaming a scheduled method means changing its string in both places.
std::span<const NamedMethod> Player::Methods() const {
  static const NamedMethod table[] = {
      Named<&Player::CheckPing>("CheckPing"),
      Named<&Player::SetSinglePlayerTeam>("SetSinglePlayerTeam"),
      Named<&Player::StopGKLOCKEDUI>("StopGKLOCKEDUI"),
      Named<&Player::RequestGKBoxAuthority>("RequestGKBoxAuthority"),
      Named<&Player::ShootBall2>("ShootBall2"),
      Named<&Player::FinishBicycle>("FinishBicycle"),
      Named<&Player::DribbleFinish>("DribbleFinish"),
      Named<&Player::FinishCelebrate>("FinishCelebrate"),
      Named<&Player::GKSAVEREQUEST>("GKSAVEREQUEST"),
  };
  return table;
}

// ------------------------------------------------------------------ lifecycle

void Player::Awake() {
  // A team change dresses the footballer anew. Customize returns early until the object is
  // spawned, and Spawned calls it once more for a human.
  TeamID.OnChanged([this] { Customize(); });
  if (isBot) {
    cam = botCam;
    camShake = botCamShake;
  } else {
    cam = Camera::Main(world());
    camShake = cam ? cam->gameObject().GetComponentInParent<CameraShaker>() : nullptr;
  }
  camHolder = camShake ? camShake->transform().Parent() : nullptr;
  SetShown(BallIndicator, false);
  SetShown(DirectionIndicator, false);
  SetShown(ImpactFrameCanvas, false);
  InvokeRepeating("CheckPing", 1.0f, 3.0f);
}

void Player::Spawned() {
  gameManager = world().FindObjectOfType<GameManager>();
  // More than a reach test ever finds: the first ones in play allocate nothing.
  overlapScratch_.reserve(16);
  possessScratch_.reserve(16);
  // What follows splits in two: Customize runs for a human's footballer on every peer, while
  // loading the stored profile, the repeating request and the team menu belong to the authority
  // peer.
  if (isBot) return;  // the bot spawner gives a bot its team, name and looks
  Customize();
  if (!HasStateAuthority()) return;

  world().Service<PlayerPrefs>().SetInt("Retry", 0);
  if (AdManager* ads = world().GetInstance<AdManager>()) ads->adShowed = 0;  // the next match may show one again
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  if (const CustomizationManager* c = world().GetInstance<CustomizationManager>()) {
    abilities = static_cast<AbilityFlags>(c->GetCombinedAbilities());
    hairIndex = c->selectedHairIndex;
    hairColor = c->color1;
    hairColor2 = c->color2;
    skinColor = c->curSkinIndex;
    ovr = c->curOVR;
  }
  glassesIndex = secure.GetInt("Glasses", 0);
  hairGradient = prefs.GetFloat("Gradient", 0.0f);
  if (NameTag) NameTag->gameObject().SetActive(false);  // nobody reads their own name
  SetShown(ImpactFrameCanvas, true);
  // A longer stored name keeps its first 16 characters.
  Nickname = NetworkString<16>(secure.GetString("PlayerName", ""));
  // Ten calls a second that cost little outside the stance: RequestGKBoxAuthority returns at once
  // unless the footballer is keeping goal.
  InvokeRepeating("RequestGKBoxAuthority", 1.0f, 0.1f);
  if (gameManager) SetShown(gameManager->TeamSelectionUI, true);
  if (Runner()->IsSinglePlayer()) Invoke("SetSinglePlayerTeam", 0.2f);
}

void Player::Despawned(NetworkRunner&, bool) {
  // A peer that leaves takes its footballer with it while this peer is still
  // receiving: the frame goes on, and nothing may reach the footballer any more.
  ForgetThisFootballer();
}

void Player::OnDestroy() { ForgetThisFootballer(); }

// Clears the plain pointers that other objects hold to this footballer, which would dangle after
// it is freed. It compares before it clears, so running it from both Despawned and OnDestroy does
// no harm. A new class that stores a Player pointer needs its own loop or check here.
void Player::ForgetThisFootballer() {
  for (Ball* ball : world().FindObjectsOfType<Ball>(true)) ball->ForgetPlayer(this);
  if (GameManager* gm = world().GetInstance<GameManager>(); gm && gm->localPlayer == this) gm->localPlayer = nullptr;
  for (Player* other : world().FindObjectsOfType<Player>(true)) {
    if (other->OneTwoInititor == this) other->OneTwoInititor = nullptr;
    if (other->BotTargetPass == this) other->BotTargetPass = nullptr;
  }
  for (SkillPlayer* s : world().FindObjectsOfType<SkillPlayer>(true))
    if (s->targetPlayer == this) s->targetPlayer = nullptr;
  // The autopilot's controller lives on an object of its own.
  for (AIBot* bot : world().FindObjectsOfType<AIBot>(true))
    if (bot->player == this) bot->player = nullptr;
}

// The order matters. Input is reset only after both ProcessInput and CommsUpdate have read it,
// possession is decided after the footballer has moved, and the teleport comes last so that this
// tick's movement cannot carry the footballer off its new place.
void Player::FixedUpdateNetwork() {
  if (!playerInput || !moveController || !gameManager) return;
  ProcessInput(playerInput->CurrentInput());
  if (skill) skill->SkillUpdate();
  CommsUpdate(playerInput->CurrentInput());
  playerInput->ResetInput();
  BallPossessNetworkUpdate();
  NetworkUpdateRespawn();
}

// Runs where the footballer is simulated, so points for passes and tackles are written by its
// authority alone. It reads BallNearby and BallNearbyTackl as the latest LateUpdate left them.
void Player::FixedUpdate() {
  if (!IsSpawned() || !HasStateAuthority()) return;
  PassCheck();
  SlideUpdate();
}

// Action timers run on frame time, whereas the hold times, shiftTimer, sprint and stamina run on
// the network tick's time.
void Player::Update() {
  if (!IsSpawned() || !HasInputAuthority()) return;
  MusicIntensityUpdate();
  CountDownTimers(world().time().frameDeltaTime);
}

// Reach is tested after the frame's updates, and the result serves the shots, dives and tackles
// that follow until the next frame.
void Player::LateUpdate() {
  if (!IsSpawned() || !HasStateAuthority()) return;
  PredictionCheckUpdate();
  if (!isBot) BallPossesionLateUpdate();
}

// ------------------------------------------------------------------ looks, team, ping

void Player::Customize() {
  if (!IsSpawned()) return;
  const std::string name = Nickname.Get().Value();
  if (NameTag) NameTag->text = name;
  const Team team = TeamID;
  // Any other value is not a team, and the looks then stay as they were instead of falling through
  // to white.
  if (team != Team::None && team != Team::Red && team != Team::Blue) return;
  const CustomizationManager* c = world().GetInstance<CustomizationManager>();
  if (!c) return;
  PlayerLooks* looks = GetComponent<PlayerLooks>();
  if (!looks) return;
  const int skin = skinColor;
  // An index outside the palette leaves the skin untouched, because the value is networked and the
  // palette belongs to this peer.
  if (skin >= 0 && static_cast<size_t>(skin) < c->curSkinColors.size())
    for (MeshRenderer* r : looks->skin) r->material.color = c->curSkinColors[static_cast<size_t>(skin)];
  const Material& kit = team == Team::Red ? c->redMat : team == Team::Blue ? c->blueMat : c->whiteMat;
  const Material& dark = team == Team::Red ? c->redDarkMat : team == Team::Blue ? c->blueDarkMat : c->darkwhiteMat;
  for (MeshRenderer* r : looks->kit) r->material = kit;
  for (MeshRenderer* r : looks->darkKit) r->material = dark;
}

void Player::SetSinglePlayerTeam() {
  world().log().Info("Team");
  RPC_SetTeam(Team::Blue);
}

void Player::CheckPing() {
  if (!IsSpawned() || !HasStateAuthority()) return;
  NetworkRunner& runner = *Runner();
  playerPing = RoundTripMillis(runner.GetPlayerRtt(runner.LocalPlayer()));
}

// Accepts a local call, the footballer's own authority or the match authority. Any other sender is
// refused and reported through the GameManager if there is one. The RPC handlers ask this before
// they change anything.
bool Player::FromOwnerOrMatch(const RpcInfo& info, const char* rpc) {
  // Teams, notices and teleports are the footballer's own business or the
  // match authority's; another peer sending them is not to be believed.
  if (info.IsInvokeLocal || !Object() || info.Source == Object()->StateAuthority()) return true;
  GameManager* gm = gameManager ? gameManager : world().GetInstance<GameManager>();
  if (gm && gm->IsMatchAuthority(info.Source)) return true;
  if (gm) {
    const std::string what = std::string(rpc) + ": sent by a peer that neither owns the footballer nor runs the match";
    gm->RefuseClaim(what.c_str(), info);
  }
  return false;
}

void Player::RPC_SetTeam(Team team, RpcInfo info) {
  // A true result from SendRpc ends the call here; the rest of the body runs only when it returns
  // false. The other RPCs begin with the same step.
  if (SendRpc<&Player::RPC_SetTeam>(info, team)) return;
  if (!FromOwnerOrMatch(info, "RPC_SetTeam")) return;
  if (team != Team::None && team != Team::Red && team != Team::Blue) return;  // off the wire: not a team
  if (!gameManager) return;
  if (!isBot) SetShown(gameManager->TeamSelectionUI, false);
  TeamID = team;
  const auto& own = team == Team::Blue ? gameManager->team1Spawns : gameManager->team2Spawns;
  const auto& other = team == Team::Blue ? gameManager->team2Spawns : gameManager->team1Spawns;
  // The first spawn point of the own side is the place and the first of the other side is the
  // point to look at, so the footballer starts facing the opponents. If either is missing, the
  // team is still set but nobody is moved.
  if (!own.empty() && !other.empty() && own[0] && other[0]) RPC_Teleport(own[0]->Position(), other[0]->Position());
}

void Player::RPC_NotifyTooManyOnTeam(RpcInfo info) {
  if (SendRpc<&Player::RPC_NotifyTooManyOnTeam>(info)) return;
  if (!FromOwnerOrMatch(info, "RPC_NotifyTooManyOnTeam")) return;
  if (gameManager) gameManager->Notification("\n\n\n\n\nTOO MANY PLAYERS ON THAT TEAM!", 1.0f, this);
}

void Player::RPC_GKLOCKEDUI(RpcInfo info) {
  if (SendRpc<&Player::RPC_GKLOCKEDUI>(info)) return;
  if (!FromOwnerOrMatch(info, "RPC_GKLOCKEDUI")) return;
  if (isBot || !gameManager) return;
  SetShown(gameManager->GKLOCKEDUI, true);
  // Dropping the earlier timer gives a repeated notice its full second; otherwise the first call's
  // timer would hide it early.
  CancelInvoke("StopGKLOCKEDUI");
  Invoke("StopGKLOCKEDUI", 1.0f);
}

void Player::StopGKLOCKEDUI() {
  if (gameManager) SetShown(gameManager->GKLOCKEDUI, false);
}

void Player::RPC_Teleport(Vector3 pos, Vector3 lookat, RpcInfo info) {
  if (SendRpc<&Player::RPC_Teleport>(info, pos, lookat)) return;
  if (!FromOwnerOrMatch(info, "RPC_Teleport")) return;
  // Any peer may send it: only a point in and around the stadium is a teleport.
  if (!IsFinite(pos) || !IsFinite(lookat) || pos.Magnitude() > kMaxTeleportReach) return;
  // Only stored here. NetworkUpdateRespawn applies it in the tick, so a second teleport before
  // that replaces the first.
  posTemp = pos;
  lookTemp = lookat;
}

void Player::RPC_TeleportDebuff(Vector3 pos, Vector3 lookat, RpcInfo info) {
  if (SendRpc<&Player::RPC_TeleportDebuff>(info, pos, lookat)) return;
  if (!FromOwnerOrMatch(info, "RPC_TeleportDebuff")) return;
  if (!IsFinite(pos) || !IsFinite(lookat) || pos.Magnitude() > kMaxTeleportReach) return;
  posTemp = pos;
  lookTemp = lookat;
  // Holds the footballer in place for a second: Pace returns speed 0 and ProcessInput zeroes the
  // velocity while this runs.
  timers.StartMovementDebuff = 1.0f;
}

void Player::RPC_TeleportGameEnd(Vector3 pos, RpcInfo info) {
  if (SendRpc<&Player::RPC_TeleportGameEnd>(info, pos)) return;
  if (!FromOwnerOrMatch(info, "RPC_TeleportGameEnd")) return;
  if (!IsFinite(pos) || pos.Magnitude() > kMaxTeleportReach) return;
  posTemp = pos;
  lookTemp = Vector3(0.0f, 0.0f, 1.0f);
  // From here on ProcessInput returns at once, so the footballer no longer reacts to movement or
  // ball input.
  IsGameEndCam = true;
  if (anim) anim->Play("NormalMovement");
}

// ------------------------------------------------------------------ input processing

bool Player::HasBall() const {
  const Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  return ball && ball->curPossesor() == this;
}

// Lets callers compare teams without checking for a missing or unspawned footballer first; both
// read as no team.
Team Player::TeamOf(const Player* footballer) {
  return footballer && footballer->IsSpawned() ? footballer->TeamID.Get() : Team::None;
}

// A timer counts as finished only below zero, so exactly 0 is still busy. The same convention
// holds for most timer tests in this class.
bool Player::SkillBusy() const { return skill && !(skill->skillCooldownAction < 0.0f); }

// Falls back from the camera to the pivot and then to the body, so aiming still has a direction on
// a footballer without a camera.
Vector3 Player::CameraForward() const {
  if (cam) return cam->transform().Forward();
  if (CameraPivot) return CameraPivot->Forward();
  return transform().Forward();
}

Vector3 Player::CameraRight() const {
  if (cam) return cam->transform().Right();
  if (CameraPivot) return CameraPivot->Right();
  return transform().Right();
}

Vector3 Player::CameraUp() const {
  if (cam) return cam->transform().Up();
  if (CameraPivot) return CameraPivot->Up();
  return transform().Up();
}

void Player::ProcessInput(const GameplayInput& input) {
  if (IsGameEndCam) return;
  CharacterController& cc = *moveController;
  const float dt = Runner()->DeltaTime();
  const float s0 = moveDirection.Magnitude();  // the last tick's: the new direction is read next
  ApplyGravity(cc);
  ReadMoveDirection(input);
  currentTimer = rightClickHoldTimer;
  // Each charge needs the other's hold to be zero, so the button pressed first wins. With both
  // pressed in the same tick the dribble wins, because it is read first.
  ChargeDribble(input, dt);
  const float chargeSlowdown = ChargeShot(input, dt);
  if (TapCancelsCharge(input)) return;  // and the footballer stands still for this tick
  FakeOut(input, s0);
  ReleaseShot(input);
  RunSprintAndStamina(input, dt, s0);
  // Read after stamina and sprint are updated, so a sprint that starts in this tick already
  // counts.
  const MovePace pace = Pace();
  if (timers.StartMovementDebuff > 0) _moveVelocity = Vector3::Zero();  // held where it was put
  SharpTurn(cc, dt);
  DribbleTouch(input, cc);
  ShiftAction(input);
  StartSkills(input);
  HandleGK(input);
  Face(cc, dt);
  // Last, because the tackle, pass, dribble drag and dive above write _moveVelocity directly and
  // this step carries their result into the controller.
  ApplyVelocity(cc, dt, pace.speed * chargeSlowdown, pace.acceleration);
}

void Player::ApplyGravity(CharacterController& cc) const {
  // Heavier on the way down.
  cc.SetGravity(cc.RealVelocity().y < 0.0f ? tuning.DownGravity : tuning.UpGravity);
}

void Player::ReadMoveDirection(const GameplayInput& input) {
  // Camera-relative for a human; a bot's controller writes world directions.
  const Vector3 wish(input.MoveDirection.x, 0.0f, input.MoveDirection.y);
  moveDirection = isBot ? wish : Quaternion::Euler(0.0f, input.LookRotation.y, 0.0f) * wish;
}

void Player::ChargeDribble(const GameplayInput& input, float dt) {
  if (!(input.RightClick && timers.ActionTimer < 0 && leftClickHoldTimer == 0 && timers.GKActionTimer < 0)) return;
  // Dribble caps the hold at 1, so full force takes about 0.44 seconds at 2.25 a second and about
  // 0.36 with FastFooted at 2.75.
  rightClickHoldTimer += 2.25f * dt;
  if (HasAbility(AbilityFlags::FastFooted)) rightClickHoldTimer += 0.5f * dt;
}

float Player::ChargeShot(const GameplayInput& input, float dt) {
  if (!(input.LeftClick && timers.ActionTimer < 0 && timers.LeftClickCooldown < 0 && rightClickHoldTimer == 0 &&
        timers.GKActionTimer < 0 && !Celebrating))
    return 1.0f;
  // Only at a hold of zero, so the charge animation starts once and is not restarted on each tick.
  if (!(leftClickHoldTimer > 0)) PlayAnimation("ShootCharge", 0.0f);
  // The footballer slows as the charge grows; Nimble keeps full pace for a second longer.
  const float B = HasAbility(AbilityFlags::Nimble) ? 2.0f : 1.0f;
  // At a hold of 0.5 the pace factor is 0.5, or 1 with Nimble; at 1.5 it is 0, or 0.5 with Nimble.
  // The hold is read before this tick's share is added.
  const float slowdown = Mathf::Clamp(B - leftClickHoldTimer, 0.0f, 1.0f);
  // At 2 a second the automatic release at 2.0 comes after one second of holding; Quickshot's 2.5
  // a second brings it to 0.8.
  leftClickHoldTimer += 2.0f * dt;
  if (HasAbility(AbilityFlags::Quickshot)) leftClickHoldTimer += 0.5f * dt;
  timers.LookAtCamTimer = 0.1f;
  currentTimer = leftClickHoldTimer;
  return slowdown;
}

bool Player::TapCancelsCharge(const GameplayInput& input) {
  // A hold of 0.2 is a tenth of a second at the normal rate. ReleaseShot shoots only above the
  // same value, so a release is either a tap or a shot, never both.
  if (!(input.LeftClickUp && leftClickHoldTimer <= 0.2f && rightClickHoldTimer <= 0 && timers.GKActionTimer < 0 &&
        !Celebrating && timers.LeftClickCooldown < 0 && !SkillBusy() && shiftTimer < 0))
    return false;
  PlayAnimation("NormalMovement", 0.2f);
  leftClickHoldTimer = 0.0f;
  rightClickHoldTimer = 0.0f;
  return true;
}

void Player::FakeOut(const GameplayInput& input, float s0) {
  // A charged shot turned into a dribble touch, in a narrow window of the charge.
  if (!(HasAbility(AbilityFlags::Fakeout) && s0 > 0 && timers.fakeoutCD < 0 && leftClickHoldTimer > 1.5f &&
        leftClickHoldTimer < 1.6f && HasBall()))
    return;
  // Cleared before ReleaseShot runs, so the charge cannot also go off as a shot in this tick. At 2
  // a second the window from 1.5 to 1.6 is open for 0.05 seconds, starting three quarters of a
  // second into the hold.
  leftClickHoldTimer = 0.0f;
  timers.fakeoutCD = 2.0f;
  timers.LeftClickCooldown = 1.0f;
  timers.KickCooldownTimer = 0.5f;
  Dribble(input);
}

void Player::ReleaseShot(const GameplayInput& input) {
  if (input.LeftClickUp) {
    // The shot sets the hold back to zero, so the full-charge check below cannot fire a second one
    // in the same tick.
    if (leftClickHoldTimer > 0.2f && timers.GKActionTimer < 0 && !SkillBusy()) ShootBallLeftClick(input);
    if (skill && skill->skillCooldownAction > 0) leftClickHoldTimer = 0.0f;
  }
  if (leftClickHoldTimer >= 2.0f) ShootBallLeftClick(input);  // a full charge goes off by itself
}

void Player::RunSprintAndStamina(const GameplayInput& input, float dt, float s0) {
  sprintCooldown -= dt;
  isSprint -= dt;
  // A sprint needs the full bar. It lasts 2 seconds at 50 a second, which empties it; refilling
  // takes about 6.7 seconds while running and 3.3 while standing, without Sprinter.
  if (isSprint < 0 && input.CTRLPress && Stamina >= 100.0f) isSprint = 2.0f;
  if (isSprint > 0) Stamina -= 50.0f * dt;
  if (isSprint < 0 && timers.ActionTimer < 0) {
    Stamina += 15.0f * dt;
    if (s0 < 0.5f) Stamina += 15.0f * dt;  // standing recovers twice as fast
    if (HasAbility(AbilityFlags::Sprinter)) Stamina += 7.0f * dt;
  }
  Stamina = Mathf::Clamp(Stamina, 0.0f, 100.0f);
}

Player::MovePace Player::Pace() const {
  // Acceleration is doubled while more than 1.8 of the sprint's 2 seconds remain, so the burst
  // covers its first 0.2 seconds.
  float a = isSprint > 1.8f ? 2.0f * tuning.GroundAcceleration : tuning.GroundAcceleration;
  float u = isSprint > 0 ? 1.3f * tuning.SprintSpeed : tuning.SprintSpeed;
  if (Stamina < 100.0f && isSprint < 0 && !switchedStance) {
    u *= 0.7f;  // tired until the bar is full again
    a *= 0.7f;
  }
  // Replaces the speed worked out so far, so neither sprint nor tiredness changes the pace with
  // the ball. The factors after this line still apply to it, and the acceleration keeps its tired
  // factor.
  if (HasBall()) u = tuning.SprintSpeedBall;
  if (HasAbility(AbilityFlags::Speedster)) u *= 1.1f;
  if (timers.GKTeleportMovementDebuff > 0 && !switchedStance) u *= 0.3f;
  if (timers.StartMovementDebuff > 0) u = 0.0f;
  return {u, a};
}

void Player::SharpTurn(const CharacterController& cc, float dt) {
  shiftTimer -= dt;
  if (!(shiftTimer < 0 && !switchedStance && timers.GKCatchCooldown < 0 && !SkillBusy() && !Celebrating &&
        timers.ActionTimer < 0 && leftClickHoldTimer <= 0 && rightClickHoldTimer <= 0 &&
        moveDirection.Magnitude() > 0.5f && cc.RealSpeed() > 5.0f))
    return;
  // With a direction of length 1, -0.5 is a turn of 120 degrees and -0.8 one of about 143. A
  // footballer with the ball must therefore turn more sharply to trigger the animation.
  const float d = Vector3::Dot(transform().Forward(), moveDirection);
  const float r = Vector3::Dot(transform().Right(), moveDirection);
  if ((HasBall() && d < -0.8f) || (!HasBall() && d < -0.5f)) {
    shiftTimer = 0.3f;
    PlayAnimation(r >= 0 ? "ShiftR" : "ShiftL", 0.05f);
  }
}

void Player::DribbleTouch(const GameplayInput& input, const CharacterController& cc) {
  if (HasBall() && cc.Grounded() && input.RightClickUp && rightClickHoldTimer > 0 && timers.KickCooldownTimer < 0 &&
      timers.GKActionTimer < 0 && !SkillBusy()) {
    world().log().Info("drib");
    Dribble(input);
  }
  // Releasing the button clears the hold even when the touch was refused. A left-over hold would
  // keep blocking the shot charge, which needs it to be zero.
  if (input.RightClickUp && rightClickHoldTimer > 0) {
    rightClickHoldTimer = 0.0f;
    leftClickHoldTimer = 0.0f;
  }
}

void Player::ShiftAction(const GameplayInput& input) {
  // Tackle without the ball, pass with it; a keeper in the stance dives instead.
  if (switchedStance) return;
  const Ball* ball = gameManager->currentBall;
  NetworkObject* possessor = ball && ball->IsSpawned() ? ball->CurPossessorNO.Get() : nullptr;
  if (input.Shift && timers.ActionTimer < 0 && possessor != Object() && !Celebrating && timers.dribbleCooldown < 0 &&
      shiftTimer < 0)
    Tackle(input);
  // This and the tackle cannot both happen in one tick: the tackle requires that someone else or
  // nobody holds the ball, and the pass that this footballer does.
  if (input.Shift && timers.ActionTimer < 0 && HasBall() && !Celebrating && timers.GKActionTimer < 0 && shiftTimer < 0)
    ShootBallPass(input);
}

void Player::StartSkills(const GameplayInput& input) {
  if (!skill) return;
  // A second press of a skill key during a running skill does not start another; it is passed to
  // the running one as a signal.
  if (IsUsingSkill && (input.FPress || input.GPress)) skill->elasticoShootPressed = true;
  // The second slot sees a skill the first has just started.
  const bool skillRunning = IsUsingSkill;
  if (input.FPress && timers.ActionTimer < 0 && !Celebrating && !skillRunning) skill->UseSkill(0);
  if (input.GPress && timers.ActionTimer < 0 && !Celebrating && !IsUsingSkill) skill->UseSkill(1);
}

void Player::Face(CharacterController& cc, float dt) {
  // The camera while aiming, then a set direction, then the way it runs.
  Quaternion target;
  float t = 0.0f;
  // Only the horizontal part of the camera direction turns the body. When the camera points
  // straight up or down, nothing is left to turn to and the footballer keeps its facing.
  if (timers.LookAtCamTimer > 0) {
    Vector3 f = CameraForward();
    f.y = 0.0f;
    if (!(f.SqrMagnitude() > 1e-10f)) return;
    target = Quaternion::LookRotation(f);
    t = tuning.RotationSpeed * dt;
  } else if (timers.SetDirLookTimer > 0) {
    if (!(lookDirSet.SqrMagnitude() > 0.0f)) return;
    target = Quaternion::LookRotation(lookDirSet);
    t = 10.0f * dt;
  } else {
    const Vector3 real = cc.RealVelocity();
    if (!(moveDirection.Magnitude() > 0.1f && Vector3(real.x, 0.0f, real.z).Magnitude() > 2.0f)) return;
    target = Quaternion::LookRotation(moveDirection);
    t = tuning.RotationSpeed * dt;
  }
  // The share is clamped to 1, so a long tick reaches the target instead of turning past it. Only
  // pitch and yaw are handed on; roll is dropped.
  const Vector3 e = Quaternion::Slerp(cc.Rotation(), target, Mathf::Clamp01(t)).EulerAngles();
  cc.SetLookRotation(e.x, e.y);
}

void Player::ApplyVelocity(CharacterController& cc, float dt, float speed, float acceleration) {
  const float blend = Mathf::Clamp01(acceleration * dt);
  // While an action runs, steering is left out and the velocity set by the tackle, pass or dive
  // persists. Otherwise it closes part of the gap each tick: an acceleration of 10 with a tick of
  // 0.02 seconds closes a fifth.
  if (timers.ActionTimer < 0) _moveVelocity = Approach(_moveVelocity, moveDirection * speed, blend);
  if (IsUsingSkill) _moveVelocity = Approach(_moveVelocity, Vector3::Zero(), blend);
  Vector3 projected;
  if (cc.ProjectOnGround(_moveVelocity, projected)) _moveVelocity = projected;
  // During a celebration the dance's own displacement replaces whatever the steps above worked
  // out; without a handler the footballer stands still.
  if (Celebrating) _moveVelocity = (rootMotion ? rootMotion->posdelta : Vector3::Zero()) * tuning.CelebrateSpeed;
  // The drags fade the velocity towards zero after steering has had its share. At a tick of 0.02
  // seconds a slide loses 4 percent per tick and a pass 8.
  if (timers.isSlideDragTimer > 0) _moveVelocity = Approach(_moveVelocity, Vector3::Zero(), Mathf::Clamp01(2.0f * dt));
  if (timers.isPassDragTimer > 0) _moveVelocity = Approach(_moveVelocity, Vector3::Zero(), Mathf::Clamp01(4.0f * dt));
  cc.Move(_moveVelocity, 0.0f, dt);
}

void Player::NetworkUpdateRespawn() {
  if (posTemp.SqrMagnitude() < 1e-10f) return;  // zero means none, so the origin is never a target
  world().log().Info({"Respawn ", Nickname.Get().Value()});
  // Moved before it is turned, and the facing is worked out from the two stored points, not from
  // where the body was. Equal points leave the facing alone.
  moveController->Teleport(posTemp);
  const Vector3 towards = lookTemp - posTemp;
  if (towards.SqrMagnitude() > 1e-10f) {
    const Vector3 e = Quaternion::LookRotation(towards).EulerAngles();
    moveController->SetLookRotation(e.x, e.y);
  }
  if (playerInput) playerInput->SetLookAt(Vector3(lookTemp.x, lookTemp.y - 20.0f, 0.0f));
  // Clearing both marks the request as done; otherwise the footballer would be put back here on
  // each tick.
  posTemp = Vector3::Zero();
  lookTemp = Vector3::Zero();
}

// Works out a sphere around the footballer that grows with the ball's speed and leads its own run,
// smooths it over the frames, then asks the physics whether the ball is inside. BallNearby is the
// generous reach for shots and catches; BallNearbyTackl is a small fixed sphere for tackles and
// near saves.
void Player::PredictionCheckUpdate() {
  BallNearby = false;
  BallNearbyTackl = false;
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  if (!ball || !moveController) return;
  const float fdt = world().time().frameDeltaTime;
  const Vector3 ballVelocity = ball->vel;

  float b = Mathf::Clamp(ballVelocity.Magnitude() * tuning.PredictionBallMovementRadiusMultiplier, 1.5f, 5.0f);
  Vector3 o = moveController->RealVelocity() * tuning.PredictionMovementOffsetMultiplier -
              ballVelocity * tuning.PredictionBallMovementOffsetMultiplier;
  // Normally reach counts only for a loose ball. A keeper in the stance is the exception below and
  // may reach for a ball that someone holds.
  bool reachTest = ball->curPossesor() == nullptr;
  if (switchedStance) {
    b = Mathf::Clamp(b, 2.5f, 3.4f);
    if (HasAbility(AbilityFlags::Wall)) b *= 1.1f;
    o += Vector3(0.0f, 1.0f, 0.0f);
    reachTest = true;
  }
  // A hold of 1.5 doubles the radius, and a full charge of 2.0 makes it about 2.3 times as large.
  const float targetRadius = b * (1.0f + leftClickHoldTimer / 1.5f);  // charging widens the reach
  // At 60 frames a second this closes about 5 percent of the gap per frame, so a sudden change in
  // ball speed does not make the reach jump.
  const float k = Mathf::Clamp01(3.0f * fdt);
  smoothedPredictionRadius += (targetRadius - smoothedPredictionRadius) * k;
  smoothedOffsetBall = Approach(smoothedOffsetBall, o, k);
  PredictionRadius = smoothedPredictionRadius;
  offsetBall = smoothedOffsetBall;
  // The ability factors go on the output copies, not on the smoothed values. Applied to those,
  // they would feed into the next frame and compound.
  if (!switchedStance) {
    if (HasAbility(AbilityFlags::Playmaker)) {
      PredictionRadius *= 1.2f;
      offsetBall = offsetBall * 1.1f;
    }
    if (HasAbility(AbilityFlags::AntiAir) && ball->transform().Position().y > 1.5f) PredictionRadius *= 1.2f;
  }
  // Both flags were cleared at the top, so the ball is out of reach for every check while the kick
  // cooldown runs.
  if (!(timers.KickCooldownTimer < 0)) return;

  PhysicsWorld& physics = world().Service<PhysicsWorld>();
  const Vector3 at = transform().Position();
  auto touchesBall = [&](const Vector3& centre, float radius) {
    physics.OverlapSphereNonAlloc(centre, radius, overlapScratch_, gameManager->ballPredictLayer);
    for (Collider* c : overlapScratch_)
      if (c->gameObject().GetComponentInParent<Ball>()) return true;
    return false;
  };
  if (reachTest) BallNearby = touchesBall(at + offsetBall, PredictionRadius);
  // A keeper's sphere sits 1 unit up with radius 1.5; an outfield footballer's sits near the feet
  // with radius 0.5, or 0.8 with Defender.
  if (switchedStance)
    BallNearbyTackl = touchesBall(at + Vector3(0.0f, 1.0f, 0.0f), 1.5f);
  else
    BallNearbyTackl = touchesBall(at + Vector3(0.0f, 0.3f, 0.0f), HasAbility(AbilityFlags::Defender) ? 0.8f : 0.5f);
}

// A waiting kick ages with the same frame time as the timers, so its release stays in step with
// the action that started it.
void Player::CountDownTimers(float fdt) {
  timers.CountDown(fdt, abilities);
  pendingKick.Age(fdt);
}

// ------------------------------------------------------------------ animation

void Player::PlayAnimation(std::string_view name, float transition) {
  // In single-player the bots hear of it as remote peers would (the autopilot drives a human: not a bot).
  if (IsSpawned() && Runner()->IsSinglePlayer()) {
    world().FindObjectsOfType(botsScratch_);  // a bot's reaction plays no animation: the list is not reentered
    for (AIBot* bot : botsScratch_)
      if (bot->player && bot->player->isBot) bot->PlayerAnimation(name);
  }
  if (anim) anim->CrossFadeInFixedTime(name, transition);
  // Sent as an index into the GameManager's table of names, which keeps the message to one byte.
  // An unspawned footballer plays the animation on this peer alone.
  if (!name.empty() && gameManager && IsSpawned()) RPC_SyncAnim(gameManager->FindAnimationIndex(name));
}

void Player::RPC_SyncAnim(uint8_t animIndex, RpcInfo info) {
  if (SendRpc<&Player::RPC_SyncAnim>(info, animIndex)) return;
  // The authority has already played this animation in PlayAnimation, so only the other peers go
  // on.
  if (HasStateAuthority() || !gameManager) return;
  const std::vector<std::string>& names = gameManager->animationIndex.allAnimNames;
  if (animIndex >= names.size()) return;  // 200 (not in the table) included
  const std::string& state = names[animIndex];
  // The turn animations are short and blend in twice as fast as the rest.
  if (anim) anim->CrossFadeInFixedTime(state, state == "ShiftL" || state == "ShiftR" ? 0.05f : 0.1f);

  AnimationReaction::React(AnimationReaction::kRemotePeer, state, this, gameManager->localPlayer,
                           gameManager->currentBall);
}

// ------------------------------------------------------------------ action entry points
// The actions are built with the football itself (possession and dribbling,
// shooting and passing, tackling, goalkeeping), with presentation (quick chat,
// music) and with the skills. Input processing already calls each of them
// where and when it should.

// ------------------------------------------------------------------ possession and dribbling

void Player::BallPossessNetworkUpdate() {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  if (!ball || !ball->IsSpawned() || !Runner()) return;
  NetworkRunner& runner = *Runner();
  const float dt = runner.DeltaTime();
  Player* p = ball->curPossesor();
  const bool gk = p && (p == gameManager->curGKBLUE() || p == gameManager->curGKRED());
  ball->ShotGraceRunsDown(dt);

  const PlayerRef authority = ball->Object()->StateAuthority();
  // Compared with the authority remembered from the last tick, so the ball is told once per change
  // and not on each tick.
  if (!(authority == curBallStateAuthority)) {
    curBallStateAuthority = authority;
    if (!(authority == runner.LocalPlayer())) {
      world().log().Info("Changed possesor");
      ball->AuthorityWentToAnotherPeer();
    }
  }

  // The flag makes a catch count once. The first tick with the opposing keeper in possession calls
  // KeeperCaughtIt, later ones fall to HeldByAnother, and the flag is cleared when nobody holds
  // the ball.
  if (gk && p != this && p->TeamID.Get() != TeamID.Get() && !justCaughtByGK) {
    // The opposing keeper has caught it: nobody snatches it straight back.
    justCaughtByGK = true;
    ball->KeeperCaughtIt();
  } else if (p && p != this) {
    ball->HeldByAnother();
  } else if (p == this) {
    hadBall = true;
    ball->HeldBySelf();
  } else {
    ball->PossessGraceRunsDown(dt);
  }

  if (timers.OneTwoTimer > 0) ball->OpenForOneTwo();
  ball->VolleyGraceRunsDown(dt);
  if (!p) justCaughtByGK = false;

  // Losing the ball costs points, unless this footballer kicked it away itself.
  if (!ball->CurPossessorNO.Get() && hadBall) {
    // Cleared at once, so one loss costs 50 points once. ShootBall2 sets shotBall before the ball
    // leaves, which is how an own kick escapes the penalty and the half second of slow running.
    hadBall = false;
    if (!shotBall) {
      score = score.Get() - 50;
      gameManager->Notification("丢球 -50", 1.0f, this);
      timers.GKTeleportMovementDebuff = 0.5f;
    }
    shotBall = false;
  }

  const float speed = ball->vel.Magnitude();
  const float limit = HasAbility(AbilityFlags::Control) ? 1.5f * tuning.canPossessBallSpeed : tuning.canPossessBallSpeed;
  const bool slow = speed < limit;
  // A ball in a net is a goal until its judge has seen it: nobody plays it out.
  if (gameManager->BallAwaitsGoalJudgement()) return;
  // Each timer tested here must have run below zero, so nobody takes the ball in the middle of a
  // kick, a tackle or a charge. An open one-two waives the speed limit and nothing else.
  if (!(slow || timers.OneTwoTimer > 0) || ball->CurPossessorNO.Get() || !(timers.KickCooldownTimer < 0) || !(timers.ActionTimer < 0) ||
      !(timers.isTackleActionTimer < 0) || !(ball->IFramesPossess() < 0) || !(timers.GKActionTimer < 0) || leftClickHoldTimer > 0)
    return;

  // The base reach of 1 doubles for a teammate's pass, and Control raises that to 2.6. The checks
  // that follow overwrite it in order: a speed burst sets 0, a one-two 5, and a perfect pass 6,
  // which wins when several are active.
  float b = 1.0f;
  const Player* last = ball->lastPossesedByClientSide();
  if (last && last != this && last->IsSpawned() && last->TeamID.Get() == TeamID.Get()) b = ball->IsPass ? 2.0f : 1.0f;
  float r = HasAbility(AbilityFlags::Control) ? 1.3f * b : b;
  if (timers.skillSpeedBurstTimer > 0) r = 0.0f;
  if (timers.OneTwoTimer > 0) r = 5.0f;
  if (timers.PerfectPassTimer > 0) r = 6.0f;

  // A list of its own: the body below may run the possession callbacks, which test reach again.
  world().Service<PhysicsWorld>().OverlapSphereNonAlloc(transform().Position(), r, possessScratch_,
                                                        gameManager->ballLayer);
  for (Collider* c : possessScratch_) {
    if (c->gameObject().GetComponentInParent<Ball>() != ball) continue;
    // The trap animation is for a ball faster than 5. The 0.2 seconds set below keep it from
    // playing again on the next ticks while the request is under way.
    if (speed > 5.0f && !(leftClickHoldTimer > 0) && skill && skill->cannotTrapBallAnim < 0) {
      const Vector3 u = ball->vel.Normalized();
      const Vector3 L = moveController->Rotation() * Vector3(0.0f, 0.0f, 1.0f);
      PlayAnimation(u.z * L.x - u.x * L.z > 0 ? "TrapBallLeft" : "TrapBallRight", 0.05f);
      skill->cannotTrapBallAnim = 0.2f;
    }
    // Set before authority is requested: it blocks the check above for 0.2 seconds, so a slow
    // grant does not lead to a new request every tick.
    timers.KickCooldownTimer = 0.2f;
    if (ball->auth)
      ball->auth->RequestAuthority(false, [this, ball] { ball->Rpc_ChangePossesorToAll(Object(), false); });
  }
}

void Player::PassCheck() {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  if (!ball || !ball->IsSpawned()) return;
  Player* last = ball->lastPossesedByClientSide();
  Player* p = ball->curPossesor();
  // Nothing to do until somebody other than the last known possessor has the ball; a loose ball
  // leaves the passer remembered.
  if (last == p || !p) return;
  if (last == this && p->TeamID.Get() == TeamID.Get()) {
    score = score.Get() + 100;
    gameManager->Notification("传球 +100", 1.0f, this);
    // For 7 seconds a Blue goal counts as assisted by this passer, even if somebody else touched
    // the ball second to last; see ScoredGoalCheck.
    timers.PassSuccessTimer = 7.0f;
    if (!isBot)
      if (CustomizationManager* c = world().GetInstance<CustomizationManager>()) c->AddPass();
  }
  // Reported after the credit, because the check above needs the former possessor.
  ball->PossessorSeen(p);
}

void Player::Dribble(const GameplayInput& input) {
  Vector3 d = moveDirection;
  // Without a direction held, the ball goes the way the footballer faces.
  if (d.SqrMagnitude() < 1e-10f) d = moveController->Rotation() * Vector3(0.0f, 0.0f, 1.0f);
  d = d.Magnitude() > 1e-5f ? d.Normalized() : Vector3::Zero();
  timers.KickCooldownTimer = 0.5f;
  timers.ActionTimer = 0.1f;
  const float h = Mathf::Clamp(rightClickHoldTimer, 0.0f, 1.0f);

  if (HasBall() && (input.EHold || input.QHold || input.XHold)) {
    if (shiftTimer > 0) return;
    if (timers.dribbleCooldown < 0) {
      // The first drag opens a one-second window, and a second one inside it starts the 1.5-second
      // pause. Monster allows one more: its first drag only sets the flag, the next opens the
      // window and the third starts the pause.
      if (timers.dribbleTwiceCooldown > 0) {
        timers.dribbleCooldown = 1.5f;  // the second drag of a pair starts the pause
        triggeredMonster = false;
      } else if (!triggeredMonster && HasAbility(AbilityFlags::Monster)) {
        triggeredMonster = true;
      } else {
        timers.dribbleTwiceCooldown = 1.0f;
      }
      const GameplayInput copy = input;
      DribbleDrag(copy);
      leftClickHoldTimer = 0.0f;
      rightClickHoldTimer = 0.0f;
      return;
    }
  }

  leftClickHoldTimer = 0.0f;
  rightClickHoldTimer = 0.0f;
  // During the pause the touch is dropped, but the hold times are already cleared and the short
  // action timers already set.
  if (!(timers.dribbleCooldown < 0)) return;
  triggeredMonster = false;
  timers.dribbleCooldown = 0.3f;
  // Runs from TapMinForce to TapMaxForce with the hold: limits of 10 and 20 and a hold of 0.5
  // would give 15, before the factors below.
  Vector3 F = d * (tuning.TapMinForce + (tuning.TapMaxForce - tuning.TapMinForce) * h);
  const Vector3 up(0.0f, 1.0f, 0.0f);
  if (input.SpaceHold) {
    // A drag flag stays up for at most 0.8 seconds, so the higher flick is available only straight
    // after a drag. Otherwise the same key just lifts the ball a little.
    if (DragBack || DragLeft || DragRight) {
      ShootBall(flickPos, (F * tuning.MainForceLossMultiplier + up * tuning.UpForce) * 1.2f, {}, 0.1f);
      PlayAnimation("Flick", 0.1f);
      return;
    }
    F = F * tuning.MainForceLossMultiplier + up * (tuning.UpForce * 0.7f);
  }
  F = F * 1.3f;
  const float fwd = Vector3::Dot(transform().Forward(), moveDirection);
  const float side = Vector3::Dot(transform().Right(), moveDirection);
  // With a direction of length 1, 0.7 is about 45 degrees either side of straight ahead. Inside
  // that the ball is first put at dribblePos; the chops to the side kick it from where it lies.
  if (fwd > 0.7f || moveDirection.SqrMagnitude() < 1e-10f) {
    _moveVelocity = _moveVelocity * 0.75f;
    ShootBall(dribblePos, F, side >= 0 ? "StepRight" : "StepLeft", 0.05f);
  } else if (side >= 0) {
    _moveVelocity = _moveVelocity * (1.0f / 3.0f);
    PlayAnimation("ChopR", 0.05f);
    ShootBall(nullptr, F, {}, 0.15f);
  } else {
    PlayAnimation("ChopL", 0.05f);
    ShootBall(nullptr, F, {}, 0.15f);
  }
}

// Moves the body, not the ball: the keys choose a velocity relative to the camera, with E before Q
// before X when several are held. A drag to one side leaves a flag that turns the opposite drag
// into a roulette.
void Player::DribbleDrag(const GameplayInput& input) {
  const float s = tuning.speedDribbleDrag;
  const Vector3 R = CameraRight(), Fw = CameraForward();
  timers.KickCooldownTimer = HasAbility(AbilityFlags::Destruction) ? 0.1f : 0.4f;
  timers.LookAtCamTimer = 0.5f;
  timers.ActionTimer = 0.2f;
  Vector3 v;
  if (input.EHold) {
    if (DragLeft) {
      // The other way straight after a side drag: a turn around the ball.
      DragLeft = false;
      PlayAnimation("RoulleteRight", 0.1f);
      // Sideways and forward in equal parts. With a level camera the length is about 0.99 of the
      // drag speed, against 0.9 for a plain drag.
      v = Vector3(R.x * s * 0.7f + Fw.x * s * 0.7f, 0.0f, R.z * s * 0.7f + Fw.z * s * 0.7f);
    } else {
      DragRight = true;
      // Without this the DribbleFinish of an earlier drag would clear the new flag before its 0.8
      // seconds are over.
      CancelInvoke("DribbleFinish");
      Invoke("DribbleFinish", 0.8f);
      PlayAnimation("DribbleDragRight", 0.1f);
      v = R.Normalized() * (s * 0.9f);
    }
  } else if (input.QHold) {
    if (DragRight) {
      DragRight = false;
      PlayAnimation("RoulleteLeft", 0.1f);
      v = Vector3(-R.x * s * 0.7f + Fw.x * s * 0.7f, 0.0f, -R.z * s * 0.7f + Fw.z * s * 0.7f);
    } else {
      DragLeft = true;
      CancelInvoke("DribbleFinish");
      Invoke("DribbleFinish", 0.8f);
      PlayAnimation("DribbleDragLeft", 0.1f);
      v = -R.Normalized() * (s * 0.9f);
    }
  } else if (input.XHold) {
    DragBack = true;
    CancelInvoke("DribbleFinish");
    Invoke("DribbleFinish", 0.8f);
    PlayAnimation("DribbleDragBack", 0.05f);
    v = -Fw.Normalized() * (s * 0.9f);
  } else {
    return;
  }
  _moveVelocity = v;
}

void Player::DribbleFinish() {
  DragLeft = false;
  DragRight = false;
  DragBack = false;
}

// The height is dropped so that looking at something above or below does not tilt the body.
void Player::LookatcamCurrent(float setdirTime, Vector3 dir) {
  timers.SetDirLookTimer = setdirTime;
  lookDirSet = Vector3(dir.x, 0.0f, dir.z);
}

// ------------------------------------------------------------------ kicks

void Player::ShootBall(GameObject* startPos, Vector3 Force, std::string_view animName, float delay) {
  ShootBallCurve(startPos, Force, Vector3::Zero(), 0, animName, delay, false);
}

void Player::ShootBallCurve(GameObject* startPos, Vector3 Force, Vector3 curve, int curveType,
                            std::string_view animName, float delay, bool isPass) {
  // A newer request replaces the kick: a release already scheduled applies the newest one.
  pendingKick = PendingKick{startPos, Force, curve, curveType, isPass, delay, 0.0f, true};
  // The animation starts at once, before authority over the ball is known. If the grant is
  // refused, the swing is still seen but no ball is released.
  if (!animName.empty()) PlayAnimation(animName, 0.03f);
  RequestKick();
}

void Player::RequestKick() {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  if (!ball || !ball->auth) return;
  // The delay lets the kick animation reach the ball; it counts from the request, not the grant.
  ball->auth->RequestAuthority(false, [this] {
    // Both parts of the pending kick move with time: a delay of 0.2 granted after 0.05 seconds
    // waits 0.15 - 0.05 = 0.1. From a grant 0.1 seconds late onwards the wait is zero.
    const float wait = pendingKick.ReleaseWait();
    Invoke("ShootBall2", wait > 0.0f ? wait : 0.0f);
  });
}

void Player::ShootBall2() {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  // Checked again here because the ball may have despawned between the grant and this delayed
  // call.
  if (!ball || !ball->IsSpawned() || !pendingKick.asked) return;
  const PendingKick& kick = pendingKick;
  // The shake grows with force up to 100: a force of 50 gives k = 0.5, so the first two values are
  // 1.5 and 15 and the last is 0.65.
  const float k = std::min(kick.tempForce.Magnitude() / 100.0f, 1.0f);
  if (camShake) camShake->ShakeOnce(1.0f + k, 10.0f + 10.0f * k, 0.0f, 0.5f + 0.3f * k);
  // Marks the coming loss of the ball as an own kick, so BallPossessNetworkUpdate takes no points
  // for it. It must be set before the ball leaves.
  shotBall = true;
  const Vector3 start = kick.startPosTemp ? kick.startPosTemp->transform().Position() : ball->transform().Position();
  ball->ShootBall(start, kick.tempForce, kick.tempCurve, kick.tempAnimCurve, this, kick.tempPass);
}

void Player::FinishBicycle() { PlayAnimation("BicycleEnd", 0.0f); }

// Ends in one of three ways: a bicycle kick for a high ball in reach, an ordinary curved shot, or
// a swing without a ball. All three start the one-second click cooldown and clear both holds, so a
// missed swing costs as much time as a shot.
void Player::ShootBallLeftClick(const GameplayInput& input) {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  // Power stops growing at a hold of 1, half a second at the normal rate. Holding on to 2.0 adds
  // no force; it only widens the reach until the shot goes off.
  const float hold = Mathf::Clamp(leftClickHoldTimer, 0.0f, 1.0f);
  const float ballHeight = ball ? ball->transform().Position().y : 0.0f;
  // Without a ball this counts as grace, which leads every path below to the empty swing.
  const bool volleyGrace = !ball || !(ball->IframesVolley() < 0.0f);
  if (ball && BallNearby && ballHeight > 2.5f && !volleyGrace) {
    timers.ActionTimer = 0.8f;
    timers.LookAtCamTimer = 0.8f;
    PlayAnimation("Bicycle", 0.05f);
    // The end animation begins 0.1 seconds before the 0.8-second action is over.
    Invoke("FinishBicycle", 0.7f);
    const float power =
        1.5f * tuning.ShootMinForce + (1.5f * tuning.ShootMaxForce - 1.5f * tuning.ShootMinForce) * hold;
    ShootBall(headerPos, CameraForward() * power, {}, 0.17f);
  } else {
    timers.ActionTimer = 0.5f;
    timers.LookAtCamTimer = 0.5f;
    if ((HasBall() || BallNearby) && !volleyGrace) {
      timers.KickCooldownTimer = 0.5f;
      leftClickHoldTimer = hold;
      const float power =
          (tuning.ShootMinForce + (tuning.ShootMaxForce - tuning.ShootMinForce) * hold) *
          (HasAbility(AbilityFlags::Finisher) ? 1.2f : 1.1f);
      const Vector3 forward = CameraForward();
      const Vector3 d = forward.Normalized();
      timers.SetDirLookTimer = 0.8f;
      lookDirSet = Vector3(forward.x, 0.0f, forward.z);
      float curl = tuning.ShootMinCurve + (tuning.ShootMaxCurve - tuning.ShootMinCurve) * hold;
      if (HasAbility(AbilityFlags::Finnese)) curl *= 1.5f;
      const float h = input.QHold ? -1.0f : input.EHold ? 1.0f : 0.0f;
      const float v = input.SpaceHold ? 0.3f : input.XHold ? -0.3f : 0.0f;
      // The keys choose the curve direction by camera axes, with Q before E and Space before X.
      // With none held the vector is zero and the shot flies without curve.
      const Vector3 curve = (CameraRight() * h + CameraUp() * v) * curl;
      Vector3 force = d * power + Vector3(0.0f, 10.0f, 0.0f);
      if (BallNearby) force = force * 1.1f;
      ShootBallCurve(kickPos, force, curve, 1, "Shoot", 0.1f, false);
    } else {
      PlayAnimation("Shoot", 0.1f);  // a swing at nothing
    }
  }
  timers.LeftClickCooldown = 1.0f;
  leftClickHoldTimer = 0.0f;
  rightClickHoldTimer = 0.0f;
}

void Player::ShootBallPass(const GameplayInput& input) {
  Player* target = skill ? skill->DetectPlayerFunc() : nullptr;
  if (!target && !isBot) {
    if (gameManager) gameManager->Notification("必须瞄准队友", 1.0f, this);
    return;
  }
  // A bot ignores the aimed target, so the message above is for humans only.
  if (isBot) target = BotTargetPass;  // the bot's controller has chosen its receiver
  if (!target) return;
  timers.isPassDragTimer = 0.5f;
  timers.KickCooldownTimer = 0.8f;
  timers.ActionTimer = 0.8f;

  const Vector3 delta = target->transform().Position() - transform().Position();
  const float distance = delta.Magnitude();
  // Force is 1.5 times the distance within limits: 20 units give 30, anything under about 6.7
  // gives 10, and 30 or more gives 45.
  const float p = Mathf::Clamp(1.5f * distance, 10.0f, 45.0f);
  Vector3 F = distance < 1e-5f ? Vector3::Zero() : delta * (p / distance);
  Vector3 C;
  float delay = 0.2f;
  const Vector3 R = CameraRight();
  const Vector3 U(0.0f, 1.0f, 0.0f);
  const bool e = input.EHold, q = input.QHold, space = input.SpaceHold, x = input.XHold;
  // Right and left passes push the ball sideways and curve it with the opposite sign. With both
  // keys held the left block runs second, so its curve is the one kept.
  if (e) {
    if (space) {
      F = (F + R * 20.0f + U * 20.0f) * 1.1f;
      C = -R;
      delay = 0.3f;
    }
    if (x) {
      C = R * -0.8f;
      F = (F + R * 20.0f) * 1.2f;
    }
    if (!space && !x) {
      C = R * -0.5f;
      F = F + R * 20.0f + U * 12.0f;
      delay = 0.3f;
    }
  }
  if (q) {
    if (space) {
      F = F - R * 20.0f + U * 20.0f;
      C = R;
      delay = 0.3f;
    }
    if (x) {
      C = R * 0.8f;
      F = (F - R * 20.0f) * 1.2f;
    }
    if (!space && !x) {
      C = R * 0.5f;
      F = F - R * 20.0f + U * 12.0f;
      delay = 0.3f;
    }
  }
  if (space && !e && !q) {
    F = F + U * 20.0f;
    delay = 0.3f;
  }
  if (x && !(e && !q)) F = F * 1.2f;
  if (!x && !q && !e && !space) F = F + U * 10.0f;
  // The delay also tells which kind of pass was built. The exact comparison works because both
  // sides are the same 0.3f constant and nothing calculates with it in between.
  PlayAnimation(delay == 0.3f ? "Pass_Curl" : "Pass_Inside", 0.02f);
  const float g = HasAbility(AbilityFlags::Passer) ? 1.2f : 1.1f;
  F = F * g;
  C = C * g;
  Vector3 L(F.x, 0.0f, F.z);
  L = L.Magnitude() < 1e-5f ? Vector3::Zero() : L.Normalized();
  lookDirSet = L;
  timers.SetDirLookTimer = 0.8f;
  // The passer runs on in the direction of the pass. Steering is off for the 0.8 seconds of action
  // time, and the pass drag slows this velocity during the first 0.5.
  _moveVelocity = L * 10.0f;
  // The animation name is left empty because it was played above with its own blend time.
  ShootBallCurve(passPos, F, C, 6, {}, delay, true);
  timers.LeftClickCooldown = 0.5f;
  leftClickHoldTimer = 0.0f;
  rightClickHoldTimer = 0.0f;
}
// ------------------------------------------------------------------ goals

void Player::ScoredGoalCheck(bool BlueScored) {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  if (!ball) return;
  const Team scoring = BlueScored ? Team::Blue : Team::Red;
  const Team team = TeamID;
  Player* last = BlueScored ? ball->LastTouchedBlue : ball->LastTouchedRed;
  Player* secondLast = BlueScored ? ball->SecondLastTouchedBlue : ball->SecondLastTouchedRed;
  Player* concedingLast = BlueScored ? ball->LastTouchedRed : ball->LastTouchedBlue;
  // The first matching case wins, so a scorer who also completed a recent pass is not counted as
  // the assistant. The codes passed on are 0 for the goal, 1 for the assist, 3 for the own goal
  // and 2 for everybody else.
  if (team == scoring && last == this) {
    ScoredNotif(0, this);
    Celebrate();
  } else if (team == scoring && (secondLast == this || (BlueScored && timers.PassSuccessTimer > 0))) {
    // Only Blue counts a recent completed pass as an assist.
    ScoredNotif(1, last);
  } else if (team != scoring && team != Team::None && concedingLast == this) {
    ScoredNotif(3, this);
  } else {
    ScoredNotif(2, last);  // the scorer as this peer knows it
  }
}

void Player::ScoredNotif(int32_t i, Player* goaler) {
  CustomizationManager* c = world().GetInstance<CustomizationManager>();
  if (c) {
    // Done before the notice is built, because GetScorerNotif prints the scorer's rating, which is
    // this footballer's own when it scored.
    c->CalculateOVR();
    ovr = c->curOVR;
  }
  if (!gameManager) return;
  constexpr float kSeconds = 4.0f;
  if (i == 0) {
    score = score.Get() + 400;
    gameManager->Notification("进球 +400\n\n" + GetScorerNotif(goaler), kSeconds, this);
    if (c && !isBot) c->AddGoal();
  } else if (i == 1) {
    score = score.Get() + 300;
    gameManager->Notification("助攻 +300\n\n" + GetScorerNotif(goaler), kSeconds, this);
    if (c && !isBot) c->AddAssist();
  } else if (i == 3) {
    // In single-player this case ends without points, notice or profile entry.
    if (Runner() && Runner()->IsSinglePlayer()) return;
    score = score.Get() - 200;
    gameManager->Notification("OWN GOAL -200\n\n" + GetScorerNotif(goaler), kSeconds, this);
    if (c && !isBot) c->AddOwnGoal();
  } else {
    gameManager->Notification(GetScorerNotif(goaler), kSeconds, this);
  }
}

// Returns an empty text in single-player or for an unknown scorer, so the notice then shows only
// the points line, or nothing for a footballer who took no part.
std::string Player::GetScorerNotif(const Player* goaler) const {
  if (!goaler || !goaler->IsSpawned() || (Runner() && Runner()->IsSinglePlayer())) return {};
  const Team team = goaler->TeamID;
  const char* colour = team == Team::Blue ? "#307AFF" : team == Team::Red ? "#FF3A30" : "#FFFFFF";
  const std::string name = std::string("<color=") + colour + ">" + goaler->Nickname.Get().Value() + "</color>";
  return "进球: \n" + name + "\n" + std::to_string(goaler->ovr.Get());
}

void Player::Celebrate() {
  Celebrating = true;
  std::string dance = "NormalMovement";
  if (CustomizationManager* c = world().GetInstance<CustomizationManager>()) {
    // A pick outside the list, or no manager at all, leaves the plain movement animation as the
    // dance.
    const int pick = c->GetRandomSelectedCelebration();
    if (pick >= 0 && static_cast<size_t>(pick) < c->celebrationNames.size())
      dance = c->celebrationNames[static_cast<size_t>(pick)];
  }
  PlayAnimation(dance, 0.05f);
  // The dance moves the footballer: its root motion becomes the move velocity while it lasts.
  if (playerGFX && !rootMotion) rootMotion = &playerGFX->AddComponent<RootMotionHandler>();
  // A goal scored during the dance starts the 3.8 seconds again; otherwise the first timer would
  // cut the new dance short.
  CancelInvoke("FinishCelebrate");
  Invoke("FinishCelebrate", 3.8f);
}

void Player::FinishCelebrate() {
  Celebrating = false;
  if (rootMotion) {
    world().Destroy(*rootMotion);
    // Cleared with the component's destruction, because ApplyVelocity and the next Celebrate both
    // test this pointer.
    rootMotion = nullptr;
  }
  PlayAnimation("NormalMovement", 0.2f);
}

// ------------------------------------------------------------------ tackles

void Player::Tackle(const GameplayInput& input) {
  // A running charge blocks the tackle as well as the cooldown does, so a shot must be released or
  // cancelled first.
  if (timers.tackleCooldownTimer > 0 || leftClickHoldTimer > 0) return;
  // Space is a header, X a slide, and neither a standing tackle. This only sets timers, velocity
  // and animation; contact with the ball is decided later in SlideUpdate.
  if (input.SpaceHold) {
    const Vector3 f = CameraForward();
    timers.ActionTimer = 0.3f;
    lookDirSet = Vector3(f.x, 0.0f, f.z);
    timers.SetDirLookTimer = 0.3f;
    PlayAnimation("HeaderShot", 0.1f);
    timers.IsHeaderTimer = 0.3f;
    timers.tackleCooldownTimer = tuning.TackleCooldown;
    return;
  }
  const float a = HasAbility(AbilityFlags::Stealer) ? 1.1f : 1.0f;
  const Vector3 d = moveDirection.SqrMagnitude() < 1e-10f ? CameraForward() : moveDirection;  // not normalised
  Vector3 velocity;
  const char* animation;
  float factor;
  if (input.XHold) {
    timers.ActionTimer = 1.1f;
    // SlideUpdate accepts contact while this is between 0.9 and 0.5, which is from 0.2 to 0.6
    // seconds after the slide starts.
    timers.IsSlideTimer = 1.1f;
    // Outlasts the action time by 0.2 seconds, so the footballer can already steer again but
    // cannot yet take possession.
    timers.isTackleActionTimer = 1.3f;
    timers.isSlideDragTimer = 1.4f;
    timers.SetDirLookTimer = 1.0f;
    velocity = d * (a * tuning.SlideTackleSpeed);
    animation = "Slide";
    factor = 1.5f;
  } else {
    timers.isSlideDragTimer = 0.8f;
    timers.IsTackleTimer = 0.2f;
    timers.isTackleActionTimer = 0.5f;
    timers.SetDirLookTimer = 0.3f;
    timers.ActionTimer = 0.3f;
    velocity = d * (a * tuning.TackleSpeed);
    animation = "抢球";
    factor = 1.2f;
  }
  lookDirSet = Vector3(d.x, 0.0f, d.z);
  _moveVelocity = velocity;
  // A slide costs 1.5 times the basic cooldown, a standing tackle 1.2 times, and the header above
  // just the basic one.
  timers.tackleCooldownTimer = tuning.TackleCooldown * factor;
  PlayAnimation(animation, input.XHold ? 0.1f : 0.03f);
}

void Player::GKUpdate() { Goalkeeping::GKUpdate(*this); }

void Player::SlideUpdate() {
  // First, so a near save still gets its check when the tests below end the method early.
  GKUpdate();
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  if (!ball || !ball->IsSpawned() || !moveController) return;
  const float height = ball->transform().Position().y;
  const Vector3 look = moveController->Rotation() * Vector3(0.0f, 0.0f, 1.0f);
  // Each check consumes its own window, and a refused kick still gets its credit.
  if (timers.IsSlideTimer > 0.5f && timers.IsSlideTimer < 0.9f && height < 0.7f && BallNearbyTackl) {
    // Closing the window before the kick keeps the next physics step from crediting and kicking
    // again. The credit also comes before the kick, since CheckTackleNotif reads who had the ball
    // last.
    timers.IsSlideTimer = 0.0f;
    CheckTackleNotif();
    ShootBall(dribblePos, look * tuning.SlideTackleBallSpeed, {}, 0.0f);
  }
  if (timers.IsHeaderTimer > 0 && height > 1.5f && BallNearby) {
    CheckTackleNotif();
    timers.IsHeaderTimer = 0.0f;
    const float force = tuning.HeaderForce * (HasAbility(AbilityFlags::Hardhead) ? 1.4f : 1.0f);
    ShootBall(headerPos, CameraForward() * force, {}, 0.0f);
  }
  if (timers.IsTackleTimer > 0 && height < 1.5f && BallNearbyTackl) {
    CheckTackleNotif();
    timers.IsTackleTimer = 0.0f;
    ShootBall(dribblePos, look * (tuning.SlideTackleBallSpeed / 1.5f), {}, 0.0f);
  }
}

void Player::CheckTackleNotif() {
  Ball* ball = gameManager ? gameManager->currentBall : nullptr;
  const Player* last = ball ? ball->lastPossesedByClientSide() : nullptr;
  // No points without a last possessor, for one's own ball, or while the ball's shoot grace is
  // still running. The tackle itself goes on either way.
  if (!last || last == this || !last->IsSpawned() || !(ball->IFramesShoot() < 0)) return;
  CustomizationManager* c = isBot ? nullptr : world().GetInstance<CustomizationManager>();
  int credit;
  if (last->TeamID.Get() != TeamID.Get()) {
    credit = 100;
    gameManager->Notification("抢球 +100", 1.0f, this);
    if (c) c->AddIntercerpts();
  } else {
    // Taking the ball from a teammate costs as much as winning it from an opponent earns.
    credit = -100;
    gameManager->Notification("SABOTAGE -100", 1.0f, this);
    if (c) c->AddIntercerptTeammate();
  }
  score = score.Get() + credit;
  Trace::Of(world()).Event("tackle").Obj("obj", Object() ? std::optional<uint32_t>(Object()->Id()) : std::nullopt)
      .Int("credit", credit);
}
void Player::HandleGK(const GameplayInput& input) { Goalkeeping::HandleGK(*this, input); }
void Player::GKSAVEREQUEST() { Goalkeeping::GKSAVEREQUEST(*this); }
void Player::GKSAVENOTIF(bool near) { Goalkeeping::GKSAVENOTIF(*this, near); }
void Player::GKSTOPTIMER() { Goalkeeping::GKSTOPTIMER(*this); }
void Player::BallPossesionLateUpdate() { PlayerHud::BallPossesionLateUpdate(*this); }
void Player::CommsUpdate(const GameplayInput& input) {
  if (auto* chat = GetComponent<QuickChat>()) chat->CommsUpdate(input);
}
void Player::MusicIntensityUpdate() { PlayerPresentation::MusicIntensityUpdate(*this); }
void Player::RequestGKBoxAuthority() {
  // The keeper's own peer judges goals in its box while it keeps goal. During
  // a goal pause the match authority claims both boxes; a keeper claiming back
  // every 0.1 s would only bounce the box between peers until the kick-off.
  if (!gameManager || !gameManager->IsSpawned() || !switchedStance || gameManager->GoalScored) return;
  const Team team = TeamID;
  GKBox* box = team == Team::Blue ? gameManager->GKBlueScript : team == Team::Red ? gameManager->GKRedScript : nullptr;
  // Requested only while another peer holds the box, so the ten calls a second fall silent once it
  // is granted.
  if (box && box->IsSpawned() && !box->Object()->HasStateAuthority()) box->Object()->RequestStateAuthority();
}

}  // namespace soccer
