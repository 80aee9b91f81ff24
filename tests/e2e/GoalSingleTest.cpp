/*
 * Plays a scripted single-player match in the real binary once for each of two seeds and checks
 * the events it reports. Process collects the program's output in out.jsonl, and the file is
 * parsed only after Wait has returned exit code 0. The checks then follow the play in order:
 * possession, one shot, one goal, the score, and the second kick-off.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// The committed scoring script through the real binary: whatever the seed, the
// footballer takes the ball, shoots it into Red's goal, and play restarts.
TEST(GoalSingle, TheScriptedFootballerScoresAndPlayKicksOffAgainFiveSecondsLater) {
  const std::filesystem::path script = std::filesystem::path(SOCCER_SOURCE_DIR) / "tests/e2e/score.jsonl";
  for (const char* seed : {"1", "424242"}) {
    SCOPED_TRACE(seed);
    const auto dir = TempDir(std::string("goal") + seed);
    // The trace goes to standard output, which Process writes to out.jsonl together with standard
    // error; ReadTrace skips lines that are not JSON.
    Process game({Binary("soccer"), "--headless", "--mode", "single", "--seed", seed, "--input-script",
                  script.string(), "--seconds", "18", "--trace", "-", "--data-dir", (dir / "data").string()},
                 dir / "out.jsonl");
    ASSERT_TRUE(game.Started());
    ASSERT_EQ(game.Wait(60.0), 0) << ReadFile(dir / "out.jsonl");
    const std::vector<json> trace = ReadTrace(dir / "out.jsonl");

    json footballer;
    for (const json& s : EventsOf(trace, "spawn"))
      if (s["kind"] == "Player") footballer = s;
    // Stays null if no Player spawned, so this must hold before its "obj" is compared below.
    ASSERT_FALSE(footballer.is_null());
    const auto possession = EventsOf(trace, "possession");
    ASSERT_FALSE(possession.empty());
    EXPECT_EQ(possession[0]["obj"], footballer["obj"]);

    const auto shots = EventsOf(trace, "shot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["obj"], footballer["obj"]);
    EXPECT_EQ(shots[0]["pass"], false);
    EXPECT_EQ(shots[0]["curveType"], 1);

    const auto goals = EventsOf(trace, "goal");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0]["blueScored"], true);
    EXPECT_EQ(goals[0]["scorer"], footballer["obj"]);
    EXPECT_TRUE(goals[0]["assister"].is_null());
    EXPECT_GT(goals[0]["t"].get<double>(), shots[0]["t"].get<double>());

    const auto scores = EventsOf(trace, "score");
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores.back()["scoreBlue"], 1);
    EXPECT_EQ(scores.back()["scoreRed"], 0);

    const double goalAt = goals[0]["t"].get<double>();
    const auto kickoffs = EventsOf(trace, "kickoff");
    ASSERT_EQ(kickoffs.size(), 2u);
    EXPECT_EQ(kickoffs[1]["text"], "开球");
    // Index 0 is the opening kick-off. With a goal at 9.0, the second must fall between 13.9 and
    // 14.1.
    EXPECT_NEAR(kickoffs[1]["t"].get<double>() - goalAt, 5.0, 0.1);
    // Red, with no footballer, kicks off: nobody is handed the ball during the pause.
    for (const json& p : possession) {
      if (p["t"].get<double>() > goalAt && p["t"].get<double>() < kickoffs[1]["t"].get<double>()) {
        EXPECT_TRUE(p["obj"].is_null()) << p.dump();
      }
    }
  }
}

}  // namespace
}  // namespace soccer::gamee2e
