/*
 * Pins down how AnimationIndex numbers two name lists as one table. The second list continues the
 * positions of the first, a name present in both resolves to its later position, and Build returns
 * false once the names no longer fit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/match/AnimationIndex.h"

namespace soccer {
namespace {

TEST(AnimationIndex, AnimationsThenCelebrationsWithTheLaterDuplicateWinning) {
  const std::vector<std::string> anims = {"NormalMovement", "ShiftL", "Dance"};
  const std::vector<std::string> celebrations = {"Dance", "Backflip"};
  AnimationIndex t;
  EXPECT_TRUE(t.Build(anims, celebrations));
  EXPECT_EQ(t.allAnimNames, (std::vector<std::string>{"NormalMovement", "ShiftL", "Dance", "Dance", "Backflip"}));
  EXPECT_EQ(t.Find("NormalMovement"), 0);
  EXPECT_EQ(t.Find("ShiftL"), 1);
  EXPECT_EQ(t.Find("Dance"), 3);  // the celebration's position
  EXPECT_EQ(t.Find("Backflip"), 4);
  EXPECT_EQ(t.Find("Missing"), AnimationIndex::kNotInTable);
  EXPECT_EQ(t.Find(""), AnimationIndex::kNotInTable);
}

TEST(AnimationIndex, TheTableEndsBeforeTheNotInTableValue) {
  std::vector<std::string> anims;
  // These names fill positions 0 to 198, so c0 gets 199, the last one. With c1 there are 201 names
  // for 200 places: c1 is left out.
  for (int i = 0; i < 199; ++i) anims.push_back("a" + std::to_string(i));
  AnimationIndex t;
  EXPECT_TRUE(t.Build(anims, std::vector<std::string>{"c0"}));
  EXPECT_EQ(t.Find("c0"), 199);
  EXPECT_FALSE(t.Build(anims, std::vector<std::string>{"c0", "c1"}));
  EXPECT_EQ(t.allAnimNames.size(), 200u);
  EXPECT_EQ(t.Find("c1"), AnimationIndex::kNotInTable);
}

}  // namespace
}  // namespace soccer
