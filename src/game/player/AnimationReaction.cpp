/*
 * Turns the name of an animation state into effects on the watching footballer's timers and on the
 * ball. React looks the state up in a fixed table, then branches on the kind of move, and the row
 * of rules passed in decides who may react and for how long. It keeps nothing between calls: the
 * results are left in the timers, in OneTwoInititor and on the ball.
 */
#include "game/player/AnimationReaction.h"

#include "engine/core/GameObject.h"
#include "game/ball/Ball.h"
#include "game/player/Player.h"

namespace soccer {

namespace {

enum class Move { Pass, ChargedShot, PerfectPass, OneTwo, OneTwoReturn, Nutmeg };

struct StateMove {
  std::string_view state;
  Move move;
};

constexpr StateMove kStates[] = {
    {"Pass_Inside", Move::Pass},          {"Pass_Curl", Move::Pass},
    {"ShootCharge", Move::ChargedShot},   {"Skill_PerfectPass", Move::PerfectPass},
    {"OneTwo_Right", Move::OneTwo},       {"OneTwo_Left", Move::OneTwo},
    {"OneTwo_Right_E", Move::OneTwoReturn}, {"OneTwo_Left_E", Move::OneTwoReturn},
    {"Skill_TechNutmeg", Move::Nutmeg},
};

// The pointer leads into the constant table, so it stays valid after the return; null means the
// state has no effect here.
const Move* MoveOf(std::string_view state) {
  for (const StateMove& s : kStates)
    if (s.state == state) return &s.move;
  return nullptr;
}

// A missing footballer or an unspawned watcher counts as no teammate, so a pass seen without a
// watcher reaches PassSeen as true.
bool Teammates(const Player* watcher, const Player* mover) {
  return watcher && mover && watcher->IsSpawned() && watcher->TeamID.Get() == mover->TeamID.Get();
}

}  // namespace

void AnimationReaction::React(const Rules& rules, std::string_view state, Player* mover, Player* watcher,
                              Ball* ball) {
  const Move* move = MoveOf(state);
  if (!move) return;
  const bool mayReact = !rules.teammatesOnly || Teammates(watcher, mover);
  switch (*move) {
    case Move::Pass:
      if (rules.passesHoldOff && ball) ball->PassSeen(!Teammates(watcher, mover));
      break;
    case Move::ChargedShot:
      if (rules.passesHoldOff && ball && mover && ball->curPossesor() == mover) ball->ChargedShotSeen();
      break;
    case Move::PerfectPass:
      if (mayReact && watcher) watcher->timers.PerfectPassTimer = rules.perfectPassWindow;
      break;
    case Move::OneTwo:
    case Move::OneTwoReturn: {
      const bool isReturn = *move == Move::OneTwoReturn;
      if (mayReact) {
        Player* opens = isReturn && rules.returnOpensForMover ? mover : watcher;
        if (opens) {
          opens->timers.OneTwoTimer = rules.oneTwoWindow;
          // The return names no initiator: it ends the one-two rather than starting one.
          opens->OneTwoInititor = isReturn ? nullptr : mover;
        }
      }
      // By the rows in the header, a remote teammate's one-two leaves the ball's grace alone and
      // an opponent's sets 2 seconds, while a bot sets 0.5 for either team.
      const std::optional<float> grace = mayReact ? rules.oneTwoGraceOpened : rules.oneTwoGraceRefused;
      if (grace && ball) ball->OneTwoSeen(*grace);
      break;
    }
    case Move::Nutmeg:
      if (mover && watcher && mover->IsSpawned() && watcher->IsSpawned() &&
          watcher->TeamID.Get() != mover->TeamID.Get() &&
          Vector3::Distance(watcher->transform().Position(), mover->transform().Position()) < rules.nutmegReach)
        watcher->timers.GKTeleportMovementDebuff = rules.nutmegSlowdown;
      break;
  }
}

}  // namespace soccer
