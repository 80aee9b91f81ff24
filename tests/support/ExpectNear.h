#pragma once

#include <gtest/gtest.h>

#include "engine/math/Vector3.h"

namespace soccer {

// Component-wise comparison with a readable failure for each axis.
inline void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace soccer
