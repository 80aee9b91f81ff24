#include "game/player/PlayerTimers.h"

namespace soccer {

void PlayerTimers::CountDown(float fdt, AbilityFlags abilities) {
  const auto has = [abilities](AbilityFlags flag) { return (abilities & flag) != AbilityFlags::None; };
  for (float PlayerTimers::*timer : kAll) this->*timer -= fdt;
  // A bonus is a second subtraction after the frame's, as the values were tuned with.
  if (has(AbilityFlags::Stealer)) tackleCooldownTimer -= 0.3f * fdt;
  if (has(AbilityFlags::Dribbler)) dribbleCooldown -= 0.5f * fdt;
}

}  // namespace soccer
