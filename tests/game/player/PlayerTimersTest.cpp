#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "game/player/PlayerTimers.h"

namespace soccer {
namespace {

// The timers seen as the plain floats they are, in declaration order,
// independently of the list CountDown walks.
using AllTimers = std::array<float, sizeof(PlayerTimers) / sizeof(float)>;

// Each timer runs down exactly once per frame: none forgotten, none counted
// twice; Stealer and Dribbler take a little more off their own cooldown.
TEST(PlayerTimers, EveryTimerRunsDownOncePerFrameAndTheAbilitiesSpeedUpTheirOwn) {
  struct Case {
    AbilityFlags abilities;
    float tackleCooldown;
    float dribbleCooldown;
  };
  const Case cases[] = {
      {AbilityFlags::None, -0.5f, -0.5f},
      {AbilityFlags::Stealer, -0.65f, -0.5f},
      {AbilityFlags::Dribbler, -0.5f, -0.75f},
      {AbilityFlags::Stealer | AbilityFlags::Dribbler | AbilityFlags::Sprinter, -0.65f, -0.75f},
  };
  for (const Case& c : cases) {
    PlayerTimers t;
    t.CountDown(0.5f, c.abilities);
    EXPECT_FLOAT_EQ(t.tackleCooldownTimer, c.tackleCooldown);
    EXPECT_FLOAT_EQ(t.dribbleCooldown, c.dribbleCooldown);
    t.tackleCooldownTimer = t.dribbleCooldown = -0.5f;
    const AllTimers all = std::bit_cast<AllTimers>(t);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], -0.5f) << "timer " << i;
  }
}

}  // namespace
}  // namespace soccer
