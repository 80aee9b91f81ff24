/*
 * Draws a four-digit number from the World's generator when seeded, otherwise from system entropy,
 * with the clocks as fallback.
 */
#include "game/menus/NicknameNumbers.h"

#include <chrono>
#include <exception>
#include <random>

#include "engine/core/World.h"

namespace soccer {

int NicknameNumbers::Next() {
  if (seeded_) return world_.random().Range(1000, 10000);
  // Both ends are included here, so 9999 can come up and 10000 cannot.
  std::uniform_int_distribution<int> digits(1000, 9999);
  try {
    std::random_device entropy;
    return digits(entropy);
  } catch (const std::exception&) {
    // No entropy device: the clock still tells one install from another.
    std::mt19937 clock(static_cast<uint32_t>(std::random_device::result_type(
        std::chrono::steady_clock::now().time_since_epoch().count() ^
        std::chrono::system_clock::now().time_since_epoch().count())));
    return digits(clock);
  }
}

}  // namespace soccer
