#pragma once

#include <array>

#include "game/progression/AbilityFlags.h"

namespace soccer {

// The footballer's countdowns, in seconds: each runs while above 0 and goes
// on below it, so "< 0" reads "long over" and a timer set to 0 has just
// ended. The footballer's input-authority peer counts them down once per
// rendered frame, all here.
struct PlayerTimers {
  float IsTackleTimer = 0, tackleCooldownTimer = 0, dribbleTwiceCooldown = 0, dribbleCooldown = 0, fakeoutCD = 0,
        isTackleActionTimer = 0, IsHeaderTimer = 0, isSlideDragTimer = 0, IsSlideTimer = 0, LookAtCamTimer = 0,
        LeftClickCooldown = 0, SetDirLookTimer = 0, ActionTimer = 0, KickCooldownTimer = 0, GKCatchCooldown = 0,
        GKJumpTimer = 0, PassSuccessTimer = 0, isPassDragTimer = 0, GKActionTimer = 0, skillSpeedBurstTimer = 0,
        GKReturnCooldown = 0, GKTeleportMovementDebuff = 0, OneTwoTimer = 0, PerfectPassTimer = 0,
        StartMovementDebuff = 0;

  // One frame of `frameDeltaTime` seconds; Stealer and Dribbler recover
  // their tackle and dribble sooner.
  void CountDown(float frameDeltaTime, AbilityFlags abilities);

  // Every timer, the list CountDown walks.
  static constexpr std::array kAll{
      &PlayerTimers::IsTackleTimer,        &PlayerTimers::tackleCooldownTimer,  &PlayerTimers::dribbleTwiceCooldown,
      &PlayerTimers::dribbleCooldown,      &PlayerTimers::fakeoutCD,            &PlayerTimers::isTackleActionTimer,
      &PlayerTimers::IsHeaderTimer,        &PlayerTimers::isSlideDragTimer,     &PlayerTimers::IsSlideTimer,
      &PlayerTimers::LookAtCamTimer,       &PlayerTimers::LeftClickCooldown,    &PlayerTimers::SetDirLookTimer,
      &PlayerTimers::ActionTimer,          &PlayerTimers::KickCooldownTimer,    &PlayerTimers::GKCatchCooldown,
      &PlayerTimers::GKJumpTimer,          &PlayerTimers::PassSuccessTimer,     &PlayerTimers::isPassDragTimer,
      &PlayerTimers::GKActionTimer,        &PlayerTimers::skillSpeedBurstTimer, &PlayerTimers::GKReturnCooldown,
      &PlayerTimers::GKTeleportMovementDebuff, &PlayerTimers::OneTwoTimer,  &PlayerTimers::PerfectPassTimer,
      &PlayerTimers::StartMovementDebuff};
};

// A timer added above but not to the list would never run out.
static_assert(sizeof(PlayerTimers) == PlayerTimers::kAll.size() * sizeof(float),
              "every timer is in PlayerTimers::kAll");

}  // namespace soccer
