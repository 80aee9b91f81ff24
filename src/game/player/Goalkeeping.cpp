/*
 * Runs a keeper's play on a Player passed in, with no state of its own: timers, stance and
 * velocity live on the footballer, and the goal pause on its team's box. HandleGK sets the stance
 * and starts a dive, which either requests the catch at once or opens a short window. GKUpdate
 * spends that window on a deflection when the ball comes close. Both change the ball only inside a
 * callback that runs once authority over it is granted.
 */
#include "game/player/Goalkeeping.h"

#include <cmath>
#include <functional>
#include <optional>

#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "game/ball/AuthorityHandler.h"
#include "game/ball/Ball.h"
#include "game/input/GameplayInput.h"
#include "game/match/GKBox.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/progression/CustomizationManager.h"
#include "game/trace/Trace.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "physics/CharacterController.h"

namespace soccer {

namespace {

Ball* MatchBall(const Player& p) { return p.gameManager ? p.gameManager->currentBall : nullptr; }

void SaveShake(Player& p) {
  if (p.camShake) p.camShake->ShakeOnce(2.0f, 10.0f, 0.0f, 0.7f);
}

// Runs `action` on the footballer once the ball's authority is here. The
// footballer is looked up again by id: it may have left by then.
void WithBallAuthority(Player& p, Ball& ball, std::function<void(Player&, Ball&)> action) {
  // Checked before the id is read, because an unspawned footballer has no network object. The
  // request is then dropped without running the action.
  if (!ball.auth || !p.Object() || !p.Runner()) return;
  NetworkRunner* runner = p.Runner();
  const NetworkId id = p.Object()->Id();
  Ball* target = &ball;
  ball.auth->RequestAuthority(true, [runner, id, target, action = std::move(action)] {
    NetworkObject* o = runner->FindObject(id);
    Player* keeper = o ? o->GetComponent<Player>() : nullptr;
    if (keeper && keeper->IsSpawned() && target->IsSpawned()) action(*keeper, *target);
  });
}

}  // namespace

// A side of 0.1 gives a middle save, 0.5 with a high ball gives SaveRightUp, and -0.5 with a low
// one gives SaveLeftLow.
std::string_view Goalkeeping::DiveAnimation(float side, bool high) {
  if (std::fabs(side) < 0.3f) return high ? "SaveUp" : "SaveMiddle";
  if (side > 0.3f) return high ? "SaveRightUp" : "SaveRightLow";
  if (side < -0.3f) return high ? "SaveLeftUp" : "SaveLeftLow";
  return {};
}

void Goalkeeping::HandleGK(Player& p, const GameplayInput& input) {
  GameManager* gm = p.gameManager;
  Ball* ball = MatchBall(p);
  if (!gm || !ball) return;
  const Player* possessor = ball->curPossesor();
  const bool keeper = &p == gm->curGKBLUE() || &p == gm->curGKRED();
  if (keeper) {
    // Taken once on entering the stance. The flag must be set before the request, since
    // RequestGKBoxAuthority does nothing outside the stance.
    if (!p.switchedStance && possessor != &p) {
      p.switchedStance = true;
      p.RequestGKBoxAuthority();
    }
    if (possessor == &p) {
      p.switchedStance = false;  // a keeper with the ball plays like anyone else
    } else if (p.switchedStance) {
      // Renewed each tick in the stance, so the keeper faces the camera direction for as long as
      // it lasts and 0.1 seconds beyond.
      p.timers.LookAtCamTimer = 0.1f;
      if (input.Shift && p.timers.ActionTimer < 0 && p.timers.GKCatchCooldown < 0) Dive(p);
    }
  } else {
    p.switchedStance = false;
  }
  // Outside the keeper branch on purpose of the rule: a footballer without a goalkeeper slot may
  // return too, though not while holding the ball.
  if (input.RPress && p.timers.GKReturnCooldown < 0 && possessor != &p) ReturnToGoal(p);
}

void Goalkeeping::ReturnToGoal(Player& p) {
  GameManager& gm = *p.gameManager;
  const Team team = p.TeamID;
  // Without a team there is no own goal to go back to.
  if (team != Team::Blue && team != Team::Red) return;
  GameObject* own = gm.BoxOf(team);
  GameObject* other = gm.BoxOf(team == Team::Blue ? Team::Red : Team::Blue);
  if (!own || !other) return;
  p.timers.GKReturnCooldown = kReturnCooldown;
  p.timers.GKTeleportMovementDebuff = 1.0f;
  const float r = p.world().random().Range(-kReturnScatter, kReturnScatter);
  const Vector3 box = own->transform().Position();
  // Lands 2 units below the box's position and up to 3 units along z either way, facing the other
  // team's box. The teleport is stored and carried out by NetworkUpdateRespawn.
  p.RPC_Teleport(Vector3(box.x, box.y - 2.0f, box.z + r), other->transform().Position());
}

void Goalkeeping::Dive(Player& p) {
  Ball& ball = *MatchBall(p);
  const Vector3 toBall = ball.transform().Position() - p.transform().Position();
  // A ball at the keeper's own position has no direction to normalise. Zero makes side 0, so the
  // dive becomes a middle save without movement.
  const Vector3 n = toBall.Magnitude() < 1e-5f ? Vector3::Zero() : toBall.Normalized();
  const Vector3 L = p.moveController ? p.moveController->Rotation() * Vector3(0.0f, 0.0f, 1.0f) : p.transform().Forward();
  // Three timers with separate jobs: the cooldown blocks the next dive, the short action time
  // keeps steering from overwriting the dive velocity, and the keeper action time blocks charging
  // and ordinary possession for a second.
  p.timers.GKCatchCooldown = kDiveCooldown;
  p.timers.ActionTimer = 0.1f;
  p.timers.GKActionTimer = 1.0f;
  // The vertical part of a cross product, used as a sideways measure. With L = (1, 0, 0) and n =
  // (0, 0, 1) it is 1; a ball straight ahead gives 0.
  const float side = n.z * L.x - n.x * L.z;
  const bool high = ball.transform().Position().y > kHighBall;
  const std::string_view animation = DiveAnimation(side, high);
  if (!animation.empty()) {
    p.PlayAnimation(animation, 0.0f);
    p._moveVelocity = n * (p.tuning.GKAutoDiveMultiplier * 1.5f);
  }
  if (p.BallNearby) {
    // Within reach: a catch. The credit comes now, whether or not the catch is granted.
    GKSTOPTIMER(p);
    SaveShake(p);
    GKSAVENOTIF(p, false);
    GKSAVEREQUEST(p);
    // Repeats are scheduled by name, so the name must stay in Player's Methods table. They run
    // whether or not the first request was granted.
    for (const float after : kCatchRepeats) p.Invoke("GKSAVEREQUEST", after);
  } else {
    p.timers.GKJumpTimer = kNearSaveWindow;
  }
}

void Goalkeeping::GKSAVEREQUEST(Player& p) {
  Ball* ball = MatchBall(p);
  if (!ball || !ball->IsSpawned()) return;
  // The keeper's catch overrides every grace timer.
  WithBallAuthority(p, *ball, [](Player& keeper, Ball& b) { b.Rpc_ChangePossesorToAll(keeper.Object(), true); });
}

void Goalkeeping::GKUpdate(Player& p) {
  if (!(p.timers.GKJumpTimer > 0) || !p.BallNearbyTackl) return;
  Ball* ball = MatchBall(p);
  if (!ball || !ball->IsSpawned()) return;
  // Closed before authority is requested, so one dive gives at most one deflection even if the
  // grant takes several physics steps.
  p.timers.GKJumpTimer = 0.0f;
  GKSTOPTIMER(p);
  // The credit comes with the deflection: a refused request earns nothing.
  WithBallAuthority(p, *ball, [](Player& keeper, Ball& b) {
    SaveShake(keeper);
    GKSAVENOTIF(keeper, true);
    Random& random = keeper.world().random();
    const float side = random.Range(-5.0f, 5.0f);
    // Forward force lies between half and the whole of SlideTackleBallSpeed; with a value of 20 it
    // would be 10 to 20, plus up to 5 sideways.
    const float forward = random.Range(0.5f * keeper.tuning.SlideTackleBallSpeed, keeper.tuning.SlideTackleBallSpeed);
    const Vector3 force = keeper.CameraRight() * side + keeper.CameraForward() * forward;
    const Vector3 from = keeper.ballRefPos ? keeper.ballRefPos->transform().Position() : b.transform().Position();
    // At once and without shotBall: a deflection is not the keeper's own kick.
    b.ShootBall(from, force, Vector3::Zero(), 0, &keeper, false);
  });
}

void Goalkeeping::GKSAVENOTIF(Player& p, bool near) {
  const Ball* ball = MatchBall(p);
  const Player* last = ball ? ball->lastPossesedByClientSide() : nullptr;
  // Only a ball from the other team is a save worth anything.
  if (!last || last == &p || !last->IsSpawned() || last->TeamID.Get() == p.TeamID.Get()) return;
  if (near) {
    p.score = p.score.Get() + 100;
    p.gameManager->Notification("NEAR SAVE +100", 1.0f, &p);
  } else {
    p.score = p.score.Get() + 300;
    p.gameManager->Notification("SAVED +300", 1.0f, &p);
  }
  if (!p.isBot)
    if (CustomizationManager* c = p.world().GetInstance<CustomizationManager>()) c->AddGKSave();
  Trace::Of(p.world())
      .Event("save")
      .Obj("obj", p.Object() ? std::optional<uint32_t>(p.Object()->Id()) : std::nullopt)
      .Bool("near", near);
}

void Goalkeeping::GKSTOPTIMER(Player& p) {
  GameManager* gm = p.gameManager;
  if (!gm) return;
  const Team team = p.TeamID;
  // The pause goes on the box of the keeper's own team; a footballer without a team pauses
  // neither.
  GKBox* box = team == Team::Blue ? gm->GKBlueScript : team == Team::Red ? gm->GKRedScript : nullptr;
  if (box) box->stopGoalScoreGKNearSave = kSaveGoalPause;
}

}  // namespace soccer
