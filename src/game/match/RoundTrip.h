#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace soccer {

// A round-trip time in seconds as the whole milliseconds the ping texts
// show. A time that is unknown (infinite) or does not fit gives the
// smallest 32-bit integer, as a saturating conversion on the target would.
inline int32_t RoundTripMillis(double seconds) {
  const double ms = seconds * 1000.0;
  if (!std::isfinite(ms) || ms >= 2147483648.0 || ms <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(ms);  // truncated toward zero
}

}  // namespace soccer
