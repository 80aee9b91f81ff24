/*
 * Produces repeatable pseudo-random numbers and shapes them into ranges and points. All draws come
 * from NextU32, so the seed and the order of calls fix the results; rejection loops use a varying
 * number of draws.
 */
#include "engine/random/Random.h"

#include <limits>

namespace soccer {

void Random::Seed(uint64_t seed) {
  state_ = 0;
  // The increment must be odd for the full period; seed 5 gives 11.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed + 0x853c49e6748fea9bULL;
  NextU32();
}

uint32_t Random::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift of 32, undefined when rot is 0, into 0.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Subtracts in 64 bits because b - a can overflow int. For span 10 the limit is 4294967290, a
  // multiple of 10.
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // Rejection keeps every value equally likely.
  const uint32_t limit = std::numeric_limits<uint32_t>::max() - std::numeric_limits<uint32_t>::max() % span;
  uint32_t r;
  do r = NextU32(); while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(a) + r % span);
}

float Random::Value() {
  // Dividing by 2^32 − 1 makes both 0 and 1 reachable.
  return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0);
}

float Random::Range(float a, float b) {
  const double t = static_cast<double>(NextU32()) / 4294967295.0;
  if (t >= 1.0) return b;
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::OnUnitSphere() {
  for (;;) {
    const Vector3 p = InsideUnitSphere();
    // Very short vectors are redrawn, as normalising them is imprecise or impossible.
    if (p.SqrMagnitude() > 1e-4f) return p.Normalized();
  }
}

}  // namespace soccer
