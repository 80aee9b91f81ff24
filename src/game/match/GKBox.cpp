#include "game/match/GKBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "physics/PhysicsWorld.h"

namespace soccer {

std::span<const NamedMethod> GKBox::Methods() const {
  static const NamedMethod table[] = {Named<&GKBox::MCCheck>("MCCheck")};
  return table;
}

void GKBox::Spawned() { InvokeRepeating("MCCheck", 1.0f, 1.0f); }

// At the leave notice, not at the next check a second later: nobody judges
// this goal until the box has a holder again.
void GKBox::PlayerLeft(PlayerRef) { MCCheck(); }

void GKBox::FixedUpdate() {
  stopGoalScoreGKNearSave -= world().time().fixedDeltaTime;  // not clamped
  CheckGoalHelper();
}

void GKBox::CheckGoalHelper() {
  if (!inGoal || !gameManager || !Runner()) return;
  const Transform& t = inGoal->transform();
  const bool inside = world().Service<PhysicsWorld>().CheckBox(t.Position(), t.LossyScale() * 0.5f, t.Rotation(),
                                                               gameManager->ballLayer);
  // The tick's delta time, not the physics step's: the 0.3 s are simulation time.
  inGoalTimer = inside ? inGoalTimer + Runner()->DeltaTime() : 0.0f;
}

void GKBox::FixedUpdateNetwork() {
  if (!HasStateAuthority() || !gameManager || !gameManager->IsSpawned()) return;
  GameManager& gm = *gameManager;
  // The timer is a float sum of ticks, so 0.3 s may read a hair above 0.3:
  // half a tick of margin makes the goal come at the first tick after it.
  const float goalAfter = 0.3f + 0.5f * Runner()->DeltaTime();
  if (gm.GameStarted && inGoalTimer > goalAfter && !gm.GoalScored && stopGoalScoreGKNearSave < 0 && !gm.GameEnded &&
      gm.goalScoredLocal < 0) {
    stopGoalScoreGKNearSave = 8.0f;  // the same ball never scores twice
    const bool blueScored = !isBlue;  // a ball in Red's goal is Blue's goal
    Ball* const ball = gm.currentBall;
    if (ball) ball->ReadShotRecord();
    gm.RPC_GoalScoredAuthority(blueScored, ball ? ball->ScorerObject(blueScored) : nullptr,
                               ball ? ball->AssisterObject(blueScored) : nullptr);
  }
}

void GKBox::MCCheck() {
  NetworkRunner* runner = Runner();
  if (!runner || !IsSpawned() || !runner->IsSharedModeMasterClient()) return;
  NetworkObject* holder = nullptr;
  if (!runner->TryGetPlayerObject(Object()->StateAuthority(), holder)) Object()->RequestStateAuthority();
}

}  // namespace soccer
