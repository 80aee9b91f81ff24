/*
 * Drives ReplayPlayback by hand over a synthetic recording and checks its playhead. Time passes
 * only through Advance, so the expected positions are plain arithmetic with no clock involved.
 * Match supplies the recording for all but the last test, which uses an empty one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/replay/ReplayPlayback.h"

namespace soccer {
namespace {

// Ten seconds to a hundred, goals at 30 and 70 (and a line that only looks like one).
std::shared_ptr<const Replay> Match() {
  auto r = std::make_shared<Replay>();
  // 901 frames, 0.1 s apart, so frame i lies at 10 + i / 10 seconds. They hold no poses.
  for (int i = 0; i <= 900; ++i) r->frames.push_back({10.0f + static_cast<float>(i) * 0.1f, 0, 0, {}, {}});
  // The later goal is added first and both sit on frame 0, so the goal list has to take its times
  // from the line's "t" and sort them. The last line must be skipped without an exception.
  r->AddEvent(0, R"({"t":70.000,"peer":1,"ev":"goal","blueScored":false,"scorer":3,"assister":null})");
  r->AddEvent(0, R"({"t":30.000,"peer":1,"ev":"goal","blueScored":true,"scorer":2,"assister":null})");
  r->AddEvent(0, R"({"t":50.000,"peer":1,"ev":"notice","text":"\"ev\":\"goal\""})");
  r->AddEvent(0, "not json");
  return r;
}

TEST(ReplayPlayback, SpeedsStepFromAQuarterToFourAndScaleThePlayhead) {
  ReplayPlayback p(Match());
  EXPECT_FLOAT_EQ(p.Time(), 10.0f);
  for (int i = 0; i < 6; ++i) p.Slower();
  EXPECT_FLOAT_EQ(p.Speed(), 0.25f);
  // 4 s at a quarter speed moves the playhead 1 s, from 10 to 11. Later, 1 s at speed 4 moves it
  // from 11 to 15.
  p.Advance(4.0f);
  EXPECT_FLOAT_EQ(p.Time(), 11.0f);
  for (int i = 0; i < 6; ++i) p.Faster();
  EXPECT_FLOAT_EQ(p.Speed(), 4.0f);
  p.Advance(1.0f);
  EXPECT_FLOAT_EQ(p.Time(), 15.0f);
  p.TogglePaused();
  p.Advance(1.0f);
  EXPECT_FLOAT_EQ(p.Time(), 15.0f);
}

TEST(ReplayPlayback, TheEndHoldsAndPlayStartsAgain) {
  ReplayPlayback p(Match());
  p.Seek(1e9f);
  EXPECT_FLOAT_EQ(p.Time(), 100.0f);
  p.Seek(-5.0f);
  EXPECT_FLOAT_EQ(p.Time(), 10.0f);
  p.Seek(99.0f);
  // 99 + 2 would pass the end at 100, so the playhead stops on the last frame and pauses itself.
  // Resuming from there rewinds to the start.
  p.Advance(2.0f);
  EXPECT_TRUE(p.Paused());
  EXPECT_EQ(p.FrameIndex(), 900u);
  p.SetPaused(false);
  EXPECT_FLOAT_EQ(p.Time(), 10.0f);
}

TEST(ReplayPlayback, GoalJumpsGoInOrderWithTheLeadIn) {
  ReplayPlayback p(Match());
  ASSERT_EQ(p.GoalTimes(), (std::vector<float>{30.0f, 70.0f}));
  // Jumps land 4 s before the goal: 30 - 4 = 26, which is frame (26 - 10) * 10 = 160. The next
  // search must compare these starting points and not the goal times, or a second press at 26
  // would find the goal at 30 again.
  ASSERT_TRUE(p.NextGoal());
  EXPECT_FLOAT_EQ(p.Time(), 26.0f);
  EXPECT_EQ(p.FrameIndex(), 160u);
  ASSERT_TRUE(p.NextGoal());
  EXPECT_FLOAT_EQ(p.Time(), 66.0f);
  EXPECT_FALSE(p.NextGoal());
  ASSERT_TRUE(p.PreviousGoal());  // from the second goal's start, back to the first
  EXPECT_FLOAT_EQ(p.Time(), 26.0f);
  EXPECT_FALSE(p.PreviousGoal());
  p.Seek(50.0f);
  ASSERT_TRUE(p.PreviousGoal());  // between the two, back goes to the one just seen
  EXPECT_FLOAT_EQ(p.Time(), 26.0f);
}

TEST(ReplayPlayback, AnEmptyRecordingNeitherMovesNorCrashes) {
  ReplayPlayback p(std::make_shared<const Replay>());
  p.Advance(1.0f);
  EXPECT_FLOAT_EQ(p.Time(), 0.0f);
  // Index 0 is reported although no frame exists, so a caller has to check for an empty recording
  // before using it.
  EXPECT_EQ(p.FrameIndex(), 0u);
  EXPECT_FALSE(p.NextGoal());
}

}  // namespace
}  // namespace soccer
