#pragma once

#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "net/NetworkBehaviour.h"

namespace soccer {

class Ball;
class GameManager;
class GameObject;
class Player;
class PlayerInput;
struct GameplayInput;

// The computer footballer's controller. It never moves the footballer or
// the ball itself: it writes the same input record a human's gatherer
// writes and aims the footballer's camera, and the footballer's tick does
// the rest exactly as for a human.
//
// On a bot it sits on the footballer's own object (which makes the
// footballer a bot: world-axes movement, botCam as its camera). The same
// controller on an object of its own, pointed at a human footballer, is the
// headless autopilot: the footballer stays human, so the controller turns
// its world move direction into the camera-relative record and aims the
// human's look angles (the main camera follows them) at lookPos.
class AIBot : public NetworkBehaviour {
 public:
  PlayerInput* playerInput = nullptr;
  Player* player = nullptr;
  bool IsGK = false;
  Vector3 moveDir;
  float shootAccuracyY = 1.0f;
  float shootAccuracyX = 2.0f;
  float CheckMovementTimer = 0.0f;  // 3 on the first frame
  float CheckActionTimer = 0.0f;
  Ball* b = nullptr;
  float shootFreq = 0.7f;
  float dribbleFreq = 0.3f;
  float passFreq = 0.3f;
  float tackleFreq = 0.5f;
  float shootCooldown = 0.0f;
  bool shooting = false;
  Vector3 lookPos;

  // The level's knobs (data/bots.json); the defaults are the normal level.
  // reactionScale stretches every movement decision's hold time (a slow
  // bot keeps chasing where the ball was); the action decision comes every
  // actionDelayMin to actionDelayMax seconds; a keeper in stance dives at a
  // ball within keeperReach metres.
  float reactionScale = 1.0f;
  float actionDelayMin = 0.3f;
  float actionDelayMax = 0.6f;
  float keeperReach = 5.0f;

  // Driving a human, a pass is only allowed at a teammate in the aiming box
  // in front of the footballer: the autopilot turns to its receiver first
  // and presses once it is in front, or gives up when the turn takes too long.
  Player* pendingPass = nullptr;
  float pendingPassTimer = 0.0f;
  static constexpr float kPassTurnSeconds = 1.2f;

  static constexpr float kPitchHalfLength = 45.0f;
  static constexpr float kPitchHalfWidth = 27.0f;

  // Single-player stand-in for the animation sync: another footballer (or
  // this one) played the state `name`.
  void PlayerAnimation(std::string_view name);

  // --- the steps, in the order the frame runs them ---
  void FrameStep(float dt);
  void MoveOutput();
  void MovementDecision();
  void ActionDecision();
  void ShotStep(float dt);
  void AimCamera();
  // Presses the turned-to pass once its receiver is in front; a human footballer only.
  void PendingPassStep(float dt);
  // The receiver stands where the footballer's pass finder looks.
  bool InAimingBox(const Player& target) const;

  // --- input patterns ---
  void ShotInput();
  void DribbleInput();
  // False when there is no teammate to pass to (nothing is pressed then).
  bool PassInput();
  void TackleInput();
  void SlideInput();
  void DirectionModifier(float up, float down, float left, float right);

  // The teammate a pass goes to, favouring those nearer the attacked goal;
  // none without teammates.
  Player* PassTarget();
  Player* NearestOpponent() const;

  // Goal geometry for this footballer's team.
  GameObject* OwnGoal() const;
  GameObject* OpponentGoal() const;
  GameObject* OwnBox() const;
  GameObject* OpponentBox() const;

 protected:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  // The match controller, when the controller has a spawned footballer to drive.
  GameManager* Match() const;
  GameplayInput* Record() const;
  // Valid until the next call; kept in teammates_ so a decision allocates nothing.
  const std::vector<Player*>& Teammates() const;
  float Random(float lo, float hi);

  // The stance as the last frame saw it.
  bool inStance_ = false;
  // Scratch of Teammates and PassTarget, reused every decision.
  static constexpr size_t kListRoom = 16;
  mutable std::vector<Player*> teammates_;
  std::vector<float> passWeights_;
};

}  // namespace soccer
