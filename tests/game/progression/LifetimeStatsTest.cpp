#include <gtest/gtest.h>

#include "game/progression/LifetimeStats.h"

namespace soccer {
namespace {

TEST(LifetimeStats, RatingTable) {
  struct Case {
    LifetimeStats stats;
    int ovr;
  };
  const Case cases[] = {
      {{}, 0},
      {{.passes = 1}, 2},    // 2.5
      {{.passes = 9}, 8},    // 7.5 rounds to the even 8
      {{1, 1, 1, 1, 1, 1}, 12},  // S = 25, 12.5 rounds to the even 12
      {{.passes = 1600}, 100},   // no cap
      {{.passes = 6400}, 200},
      {{.mvps = 4}, 16},     // 2.5 × √40 = 15.81
      {{.goals = -5}, 0},    // a damaged negative count must not give NaN
  };
  for (const Case& c : cases) EXPECT_EQ(c.stats.OVR(), c.ovr) << "passes " << c.stats.passes;
}

}  // namespace
}  // namespace soccer
