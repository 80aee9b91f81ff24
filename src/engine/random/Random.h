#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace soccer {

// One seedable generator per World (PCG32: small, fast, the same sequence on
// every platform, unlike the standard library's distributions).
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextU32();
  // a … b − 1; b ≤ a gives a.
  int Range(int a, int b);
  // a … b with both ends included.
  float Range(float a, float b);
  // 0 … 1 with both ends included.
  float Value();
  Vector2 InsideUnitCircle();
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace soccer
