/*
 * Plays a footballer by filling in its input record, as if keys and mouse were being used. Update
 * runs the decision timers, which choose moveDir, lookPos and button presses; FixedUpdate writes
 * moveDir into the record, and LateUpdate turns the view towards lookPos. A shot or a pass that
 * needs a turn first spans several frames, so ShotStep and PendingPassStep carry it on between
 * decisions. It drives bots and also humans' footballers, whose input is relative to their camera,
 * and does so only on the peer with state authority over the player.
 */
#include "game/bots/AIBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/render/Camera.h"
#include "game/ball/Ball.h"
#include "game/input/GameplayInput.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/player/AnimationReaction.h"
#include "game/player/Player.h"
#include "game/skills/SkillPlayer.h"

namespace soccer {

namespace {

constexpr float kTiny = 0.00001f;

Vector3 Unit(const Vector3& from, const Vector3& to) {
  const Vector3 d = to - from;
  const float length = d.Magnitude();
  return length > kTiny ? d / length : Vector3::Zero();
}

// A missing object counts as the world origin, so callers need no null check but then steer and
// aim relative to that point.
Vector3 PositionOf(const GameObject* object) { return object ? object->transform().Position() : Vector3::Zero(); }

}  // namespace

// ------------------------------------------------------------------ lifecycle

void AIBot::Start() {
  CheckMovementTimer = 3.0f;  // a bot stands still for its first three seconds
  // Room for a full pitch, so that the first decisions of play grow no list.
  teammates_.reserve(kListRoom);
  passWeights_.reserve(kListRoom);
}

void AIBot::Update() {
  if (!Match()) return;
  FrameStep(world().time().frameDeltaTime);
}

void AIBot::FixedUpdate() {
  if (!Match()) return;
  MoveOutput();
}

void AIBot::LateUpdate() {
  if (!Match()) return;
  AimCamera();
}

// The gate for the per-frame work: null unless the player is spawned and controlled by this peer
// and the game manager is spawned too. Networked values such as TeamID and GoalScored are read
// after it passes.
GameManager* AIBot::Match() const {
  if (!player || !playerInput || !player->IsSpawned() || !player->HasStateAuthority()) return nullptr;
  GameManager* gm = player->gameManager;
  return gm && gm->IsSpawned() ? gm : nullptr;
}

// Points at the live record, so a flag set through it is the input itself and not a copy.
GameplayInput* AIBot::Record() const { return playerInput ? &playerInput->Record() : nullptr; }

float AIBot::Random(float lo, float hi) { return world().random().Range(lo, hi); }

// ------------------------------------------------------------------ geometry

// The other side's end is Blue's only for Red, so a footballer without a
// team attacks and defends Red's end alike.
GameObject* AIBot::OwnGoal() const {
  const GameManager* gm = player ? player->gameManager : nullptr;
  return gm ? gm->GoalOf(player->TeamID) : nullptr;
}

GameObject* AIBot::OpponentGoal() const {
  const GameManager* gm = player ? player->gameManager : nullptr;
  return gm ? gm->GoalOf(player->TeamID.Get() == Team::Red ? Team::Blue : Team::Red) : nullptr;
}

GameObject* AIBot::OwnBox() const {
  const GameManager* gm = player ? player->gameManager : nullptr;
  return gm ? gm->BoxOf(player->TeamID) : nullptr;
}

GameObject* AIBot::OpponentBox() const {
  const GameManager* gm = player ? player->gameManager : nullptr;
  return gm ? gm->BoxOf(player->TeamID.Get() == Team::Red ? Team::Blue : Team::Red) : nullptr;
}

// ------------------------------------------------------------------ the frame

void AIBot::FrameStep(float dt) {
  GameManager* gm = Match();
  if (!gm) return;
  CheckMovementTimer -= dt;
  CheckActionTimer -= dt;
  // A direction chosen in field play can hold for two seconds and would walk
  // a keeper who has just taken its box straight out of it again: the stance
  // re-decides at once.
  if (player->switchedStance && !inStance_) CheckMovementTimer = -1.0f;
  inStance_ = player->switchedStance;
  // MovementDecision may leave the timer negative, and it then runs again next frame.
  if (CheckMovementTimer < 0.0f) MovementDecision();
  if (CheckActionTimer < 0.0f) {
    // The new delay is drawn before deciding, so a decision that ends in no action still waits its
    // full turn.
    CheckActionTimer = Random(actionDelayMin, actionDelayMax);
    ActionDecision();
  }
  // Fetched every frame because the decisions run only on their timers, while PendingPassStep
  // needs the current ball.
  b = gm->currentBall;
  // Comes after ActionDecision, so a shot chosen in this frame starts charging in it.
  ShotStep(dt);
  PendingPassStep(dt);
}

void AIBot::MoveOutput() {
  GameManager* gm = Match();
  GameplayInput* record = Record();
  // Before the game starts nothing is written, and the record keeps the direction it had.
  if (!gm || !record || !gm->GameStarted) return;
  if (gm->GoalScored) moveDir = Vector3::Zero();
  Vector2 d(moveDir.x, moveDir.z);
  if (!player->isBot) {
    // A human's record is camera-relative: undo the turn its tick applies.
    const Vector3 local = Quaternion::Euler(0.0f, -record->LookRotation.y, 0.0f) * Vector3(d.x, 0.0f, d.y);
    // With a look yaw of 90 degrees, a wish to go along world +x becomes (0, 1), which is straight
    // ahead for that camera.
    d = Vector2(local.x, local.z);
  }
  const float length = d.Magnitude();
  // Only the direction of moveDir survives: whatever its length, the record gets a unit vector, or
  // zero when it is tiny.
  record->MoveDirection = length > kTiny ? d / length : Vector2::Zero();
}

// The cases are tried in order: a keeper in his stance, the ball with the own team, a loose ball,
// then the ball with an opponent. Each sets moveDir, and all but the loose ball also set how long
// it holds.
void AIBot::MovementDecision() {
  GameManager* gm = Match();
  b = gm ? gm->currentBall : nullptr;
  if (!gm || !b) return;
  const Team team = player->TeamID;
  const Vector3 S = player->transform().Position();
  const Vector3 ball = b->transform().Position();
  const float k = Random(0.0f, 1.0f);
  // Aims at where the ball will be up to a second ahead. With the ball at x = 10, a velocity of 8
  // and k = 0.5, that is x = 14.
  const Vector3 P = ball + b->vel * k;
  const Player* p = b->curPossesor();

  // A keeper whose goal is 35 or more from the ball skips this case and moves like a field player.
  if (player->switchedStance && Vector3::Distance(ball, PositionOf(OwnGoal())) < 35.0f) {
    CheckMovementTimer = Random(0.0f, 0.6f) * reactionScale;
    // Separate statements fix which draw goes to x and which to z; C++ does not settle the order
    // of calls inside one argument list.
    const float jx = Random(-0.2f, 0.2f);
    const float jz = Random(-0.2f, 0.2f);
    moveDir = PositionOf(OwnBox()) + Vector3(jx, 0.0f, jz) - S;  // not normalised: it slows near the point
    return;
  }
  // This includes the bot itself as holder, so a carrier also runs towards the opponents' box.
  if (p && p->TeamID.Get() == team) {
    CheckMovementTimer = Random(0.0f, 2.0f) * reactionScale;
    const float jx = Random(-20.0f, 20.0f);
    const float jz = Random(-20.0f, 20.0f);
    Vector3 target = PositionOf(OpponentBox()) + Vector3(jx, 0.0f, jz);
    // The spread of 20 can leave the pitch, so the target is pulled back inside.
    target.x = Mathf::Clamp(target.x, -kPitchHalfLength, kPitchHalfLength);
    target.z = Mathf::Clamp(target.z, -kPitchHalfWidth, kPitchHalfWidth);
    moveDir = Unit(S, target);
    return;
  }
  if (!p) {
    moveDir = Unit(S, P);  // the timer stays: a loose ball is chased afresh every frame
    return;
  }
  const float r = Random(0.0f, 1.0f);
  // Close to the ball the bot presses nine times in ten; from 10 units on it falls back half the
  // time.
  const bool fallBack = Vector3::Distance(P, S) < 10.0f ? r < 0.1f : r < 0.5f;
  if (fallBack) {
    CheckMovementTimer = Random(0.0f, 2.0f) * reactionScale;
    const float jx = Random(-15.0f, 15.0f);
    const float jz = Random(-15.0f, 15.0f);
    // Falls back to around the midpoint between own goal and ball: with the goal at x = -40 and
    // the ball at x = 10, that is x = -15 before the spread.
    const Vector3 target = (PositionOf(OwnGoal()) + ball) * 0.5f + Vector3(jx, 0.0f, jz);
    moveDir = Unit(S, target);
  } else {
    CheckMovementTimer = Random(0.0f, 1.0f) * reactionScale;
    moveDir = Unit(S, P);
  }
}

void AIBot::ActionDecision() {
  GameManager* gm = Match();
  b = gm ? gm->currentBall : nullptr;
  GameplayInput* record = Record();
  if (!gm || !b || !record) return;
  // The cooldown is shared, so no new action starts while a shot charges or in the second after
  // its release.
  if (shootCooldown > 0.0f || gm->GoalScored) return;
  const Team team = player->TeamID;
  const Vector3 S = player->transform().Position();
  const Vector3 ball = b->transform().Position();
  const float k = Random(0.0f, 1.0f);
  const Vector3 P = ball + b->vel * k;
  const Player* p = b->curPossesor();
  const float g = Vector3::Distance(S, ball);

  // A carrier tries shot, dribble and pass in that order, each with its own draw, and goes on to
  // the next when one fails.
  if (p == player) {
    // The range limit is drawn as well: under 25 from goal distance never stops a shot, at 30 it
    // does so about half the time, and beyond 35 always.
    if (Random(0.0f, 1.0f) < shootFreq && Vector3::Distance(S, PositionOf(OpponentGoal())) < Random(25.0f, 35.0f)) {
      ShotInput();
      return;
    }
    if (Random(0.0f, 1.0f) < dribbleFreq) {
      const Player* near = NearestOpponent();
      if (near && Vector3::Distance(S, near->transform().Position()) < 5.0f) {
        DribbleInput();
        return;
      }
    }
    if (Random(0.0f, 1.0f) < passFreq && PassInput()) return;
  } else if (p && p->TeamID.Get() != team) {
    // One draw serves both distances. Within 3 units a failed tackle therefore also rules out the
    // slide, which is left for distances from 3 to 5.
    const float r = Random(0.0f, 1.0f);
    if (g < 3.0f && r < tackleFreq) {
      // Overrides the current run at once, so the challenge goes towards the predicted ball.
      moveDir = Unit(S, P);
      TackleInput();
      return;
    }
    if (g < 5.0f && r < tackleFreq) {
      moveDir = Unit(S, P);
      SlideInput();
      return;
    }
  }
  if (player->switchedStance && g < keeperReach) {
    TackleInput();  // in the stance the keeper reads it as a save
    return;
  }
  const Vector3 ownGoal = PositionOf(OwnGoal());
  // The keeper's press needs him more than 15 from his goal, the ball within 35 of it, and an
  // opponent as last possessor. That player may have left since, so he is tested before his team
  // is read.
  const Player* last = b->lastPossesedByClientSide();
  if (Vector3::Distance(S, ownGoal) > 15.0f && Vector3::Distance(ball, ownGoal) < 35.0f && IsGK && last &&
      last->IsSpawned() && last->TeamID.Get() != team)
    record->RPress = true;
}

// The cooldown doubles as the shot's clock. Starting at 1.8, the button is held for 0.8 s until
// the value falls below 1, is released once, and the remaining second blocks further actions.
void AIBot::ShotStep(float dt) {
  GameplayInput* record = Record();
  if (!record) return;
  shootCooldown -= dt;
  if (shootCooldown > 1.0f && shooting) {
    record->LeftClick = true;  // held: the shot charges
  } else if (shootCooldown < 1.0f && shooting) {
    record->LeftClickUp = true;
    shooting = false;
  }
}

// Uses player and playerInput unchecked, so it must run only after Match() has passed, as in
// LateUpdate.
void AIBot::AimCamera() {
  if (player->isBot) {
    Camera* cam = player->botCam;
    if (!cam) return;
    Transform& t = cam->transform();
    const Vector3 d = lookPos - t.Position();
    // A target on top of the camera gives no direction, so the old view stays.
    if (d.SqrMagnitude() > 1e-10f) t.SetRotation(Quaternion::LookRotation(d));
  } else {
    // A human's view follows its look angles from behind the footballer:
    // aim them from where the camera sits, so shots leave along the same line.
    const Vector3 from = player->CameraHandle ? player->CameraHandle->Position() : player->transform().Position();
    const Vector3 d = lookPos - from;
    const float length = d.Magnitude();
    if (length <= kTiny) return;
    // An offset of (1, 0, 1) gives a yaw of 45 degrees. Looking up is negative pitch: a height of
    // half the distance gives -30. The clamp keeps rounding from pushing asin out of its range.
    const float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
    const float pitch = -std::asin(Mathf::Clamp(d.y / length, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    playerInput->Record().LookRotation = PlayerInput::ClampLookRotation({pitch, yaw});
  }
}

// ------------------------------------------------------------------ input patterns

void AIBot::ShotInput() {
  if (shootCooldown > 0.0f) return;
  const float down = Random(0.0f, shootAccuracyY);
  const float side = Random(-shootAccuracyX, shootAccuracyX);
  // The miss goes downwards and to either side along z, the direction in which the goal mouth is
  // wide.
  lookPos = PositionOf(OpponentGoal()) + Vector3(0.0f, -down, side);
  // Setting this together with the flag starts the charge in ShotStep, which holds the button for
  // half a second to a second.
  shootCooldown = Random(1.5f, 2.0f);
  shooting = true;
}

void AIBot::DribbleInput() {
  GameplayInput* record = Record();
  if (shootCooldown > 0.0f || !record) return;
  // The four chances add up to 1, so a dribble practically always comes with a direction key.
  DirectionModifier(0.2f, 0.2f, 0.3f, 0.3f);
  lookPos = PositionOf(OpponentBox());
  // No button was really held, so the hold time is written by hand beside the release.
  player->rightClickHoldTimer = Random(0.05f, 0.2f);
  record->RightClickUp = true;
}

// Returns true when the pass is pressed or a turn towards the receiver has begun. On false,
// ActionDecision goes on to its later checks.
bool AIBot::PassInput() {
  GameplayInput* record = Record();
  if (shootCooldown > 0.0f || !record) return false;
  if (Teammates().empty()) return false;  // nobody to pass to: nothing is pressed
  DirectionModifier(0.3f, 0.3f, 0.0f, 0.0f);
  // Null only for an empty list, which the check above has ruled out, so target can be used
  // directly.
  Player* target = PassTarget();
  player->BotTargetPass = target;
  lookPos = target->transform().Position();
  if (!player->isBot && !InAimingBox(*target)) {
    // A human's pass needs the receiver in front: turn to it first.
    pendingPass = target;
    pendingPassTimer = kPassTurnSeconds;
    moveDir = Unit(player->transform().Position(), lookPos);
    return true;
  }
  record->Shift = true;
  return true;
}

void AIBot::PendingPassStep(float dt) {
  if (!pendingPass) return;
  GameplayInput* record = Record();
  GameManager* gm = Match();
  pendingPassTimer -= dt;
  // The turn is given up when the receiver leaves, the ball is lost, a goal falls, a shot is under
  // way or the time runs out.
  const bool still = record && gm && pendingPass->IsSpawned() && b && b->curPossesor() == player &&
                     !gm->GoalScored && shootCooldown <= 0.0f && pendingPassTimer > 0.0f;
  if (!still) {
    pendingPass = nullptr;
    return;
  }
  // Aimed anew each frame, as the receiver keeps moving while the footballer turns.
  lookPos = pendingPass->transform().Position();
  moveDir = Unit(player->transform().Position(), lookPos);
  if (!InAimingBox(*pendingPass)) return;
  record->Shift = true;
  // Cleared right after the press, so one pass is pressed only once.
  pendingPass = nullptr;
}

bool AIBot::InAimingBox(const Player& target) const {
  const GameObject* box = player && player->skill ? player->skill->detectPlayerBox : nullptr;
  // Without a box nobody counts as being in front, and a human's pending pass then ends by its
  // timer.
  if (!box) return false;
  const Transform& t = box->transform();
  // The box's own space is a unit cube around its centre.
  const Vector3 local = t.InverseTransformPoint(target.transform().Position());
  return std::fabs(local.x) <= 0.5f && std::fabs(local.y) <= 0.5f && std::fabs(local.z) <= 0.5f;
}

void AIBot::TackleInput() {
  GameplayInput* record = Record();
  if (!record) return;
  DirectionModifier(0.0f, 0.2f, 0.0f, 0.0f);  // one in five is a slide
  record->Shift = true;
}

void AIBot::SlideInput() {
  GameplayInput* record = Record();
  if (!record) return;
  DirectionModifier(0.0f, 0.7f, 0.0f, 0.0f);
  record->Shift = true;
}

// One draw is compared with running sums in the order up, left, right, down; what is left over
// presses nothing. For 0.2, 0.2, 0.3, 0.3, a draw of 0.45 is past up's 0.2 but below 0.5, so QHold
// is set.
void AIBot::DirectionModifier(float up, float down, float left, float right) {
  GameplayInput* record = Record();
  if (!record) return;
  const float r = Random(0.0f, 1.0f);
  if (r < up)
    record->SpaceHold = true;
  else if (r < up + left)
    record->QHold = true;
  else if (r < up + left + right)
    record->EHold = true;
  else if (r < up + left + right + down)
    record->XHold = true;
}

// ------------------------------------------------------------------ other footballers

const std::vector<Player*>& AIBot::Teammates() const {
  // The list is one reused member: the returned reference shows new contents after the next call,
  // so it must not be kept.
  teammates_.clear();
  if (!player) return teammates_;
  const Team team = player->TeamID;
  world().ForEachObjectOfType<Player>([&](Player* other) {
    if (other == player || !other->IsSpawned()) return;
    const Team t = other->TeamID;
    // Footballers without a team are not teammates of each other.
    if (t == team && t != Team::None) teammates_.push_back(other);
  });
  return teammates_;
}

Player* AIBot::PassTarget() {
  const std::vector<Player*>& candidates = Teammates();
  if (candidates.empty()) return nullptr;
  const Vector3 goal = PositionOf(OpponentGoal());
  std::vector<float>& weights = passWeights_;
  weights.clear();
  float sum = 0.0f;
  for (const Player* c : candidates) {
    // Nearer to the goal means likelier: distances of 9 and 39 weigh 0.1 and 0.025, so the first
    // is picked four times in five. The added 1 avoids dividing by zero.
    weights.push_back(1.0f / (Vector3::Distance(c->transform().Position(), goal) + 1.0f));
    sum += weights.back();
  }
  // The first running sum to reach the draw wins, which gives each candidate a share equal to his
  // weight.
  const float x = Random(0.0f, sum);
  float running = 0.0f;
  for (size_t i = 0; i < candidates.size(); ++i) {
    running += weights[i];
    if (running >= x) return candidates[i];
  }
  // Rounding left the last running sum short of the draw.
  return candidates[static_cast<size_t>(world().random().Range(0, static_cast<int>(candidates.size())))];
}

Player* AIBot::NearestOpponent() const {
  if (!player) return nullptr;
  const Team team = player->TeamID;
  const Vector3 S = player->transform().Position();
  Player* best = nullptr;
  float bestDistance = 0.0f;
  world().ForEachObjectOfType<Player>([&](Player* other) {
    // Anyone of a different team counts, including a footballer with none.
    if (other == player || !other->IsSpawned() || other->TeamID.Get() == team) return;
    const float d = Vector3::Distance(S, other->transform().Position());
    // The null test accepts the first opponent whatever his distance, so bestDistance needs no
    // large starting value.
    if (!best || d < bestDistance) {
      best = other;
      bestDistance = d;
    }
  });
  return best;
}

// ------------------------------------------------------------------ animation reactions

void AIBot::PlayerAnimation(std::string_view name) {
  if (!player || !player->IsSpawned()) return;
  GameManager* gm = player->gameManager;
  // A missing game manager is passed on as a null local player and ball.
  AnimationReaction::React(AnimationReaction::kSinglePlayerBot, name, gm ? gm->localPlayer : nullptr, player,
                           gm ? gm->currentBall : nullptr);
}

}  // namespace soccer
