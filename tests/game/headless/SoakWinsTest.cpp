#include <gtest/gtest.h>

#include <string>

#include "game/headless/SoakReport.h"

namespace soccer {
namespace {

// The share of matches the player's side wins against a bot level, out of
// every match played: one that never ended counts as no win.
TEST(SoakReportWins, BluesWinsAreCheckedAgainstTheLevelsGoal) {
  auto match = [](bool blueWins, bool ended = true) {
    SoakReport::Match m;
    m.ended = ended;
    m.minutes = 4.0;
    m.longestUntouched = 3.0;
    m.scoreBlue = blueWins ? 5 : 2;
    m.scoreRed = blueWins ? 3 : 5;
    return m;
  };
  SoakReport report;
  for (int i = 0; i < 80; ++i) report.Add(match(true));
  for (int i = 0; i < 20; ++i) report.Add(match(false));
  EXPECT_EQ(report.BlueWins(), 80);
  EXPECT_TRUE(report.GoalMet());  // no wins goal given

  struct Case {
    const char* what;
    std::optional<double> atLeast, atMost;
    bool met;
  };
  const Case cases[] = {
      {"easy: at least 80 %", 0.80, std::nullopt, true},
      {"at least 81 %", 0.81, std::nullopt, false},
      {"hard: at most 25 %", std::nullopt, 0.25, false},
      {"normal: 40 to 60 %", 0.40, 0.60, false},
      {"70 to 80 %", 0.70, 0.80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoakReport r = report;
    r.ExpectBlueWins(c.atLeast, c.atMost);
    EXPECT_EQ(r.WinsMet(), c.met);
    EXPECT_EQ(r.GoalMet(), c.met);
    EXPECT_NE(r.Text().find("Blue wins 80 of 100"), std::string::npos) << r.Text();
    EXPECT_NE(r.Text().find(c.met ? ": met" : ": missed"), std::string::npos) << r.Text();
  }

  // A match that never ended is no win, and the soak's goal is missed anyway.
  SoakReport unfinished = report;
  unfinished.Add(match(true, false));
  unfinished.ExpectBlueWins(0.80, std::nullopt);
  EXPECT_EQ(unfinished.BlueWins(), 80);
  EXPECT_FALSE(unfinished.WinsMet());  // 80 of 101
}

}  // namespace
}  // namespace soccer
