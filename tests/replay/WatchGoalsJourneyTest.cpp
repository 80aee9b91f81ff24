// The end of a match, as a player meets it: the offer to watch the goals,
// pressed from the line-up, opens the viewer at the first goal.

#include <cmath>

#include "engine/core/World.h"
#include "game/replay/ReplayScene.h"
#include "game/replay/ReplayViewer.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

TEST_F(JourneyTest, TheEndOfAMatchOffersItsGoalsAndTheViewerStartsAtTheFirst) {
  // The footballer on autopilot alone scores five soon enough; the second press pauses the viewer where it opened.
  const Launch l = Play(FirstVisit({"SinglePlayerButton", "WatchGoalsButton", "PlayButton"}), 900.0, true);
  ASSERT_EQ(l.code, 0) << l.err;
  ASSERT_EQ(Events("end").size(), 1u) << "the match never ended";
  const auto goals = Events("goal");
  ASSERT_GE(goals.size(), 5u);
  const auto left = Events("left");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["reason"], "Ok");  // the press left the session as the menu does

  ReplayViewer* viewer = l.world().FindObjectOfType<ReplayViewer>();
  ASSERT_NE(viewer, nullptr) << "the viewer did not open";
  ASSERT_TRUE(viewer->playback.has_value());
  const ReplayPlayback& p = *viewer->playback;
  EXPECT_TRUE(p.Paused());
  ASSERT_EQ(p.GoalTimes().size(), goals.size());
  for (size_t i = 0; i < goals.size(); ++i) EXPECT_NEAR(p.GoalTimes()[i], goals[i]["t"].get<double>(), 1e-3);
  EXPECT_NEAR(p.Time(), goals[0]["t"].get<double>() - ReplayPlayback::kGoalLeadIn, 0.5);
  EXPECT_GE(p.End(), Events("end")[0]["t"].get<double>());  // the recording goes past the final whistle
}

}  // namespace
}  // namespace soccer::journey
