#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// Whole matches through the real binary: the player on autopilot with two
// allied bots against three plays until a side has five goals and the game
// has left by itself. The seeds run side by side, each in its own process.
TEST(BotMatch, TenSeedsEachPlayAWholeMatchToFiveGoals) {
  constexpr int kSeeds = 10;
  const auto dir = TempDir("botmatch");
  std::vector<std::unique_ptr<Process>> games;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const std::string s = std::to_string(seed);
    games.push_back(std::make_unique<Process>(
        std::vector<std::string>{Binary("soccer"), "--headless", "--mode", "single", "--allies", "2", "--enemies", "3",
                                 "--autopilot", "--until-end", "--seed", s, "--trace", "-", "--data-dir",
                                 (dir / ("data" + s)).string()},
        dir / ("out" + s + ".jsonl")));
    ASSERT_TRUE(games.back()->Started());
  }
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto out = dir / ("out" + std::to_string(seed) + ".jsonl");
    ASSERT_EQ(games[static_cast<size_t>(seed - 1)]->Wait(600.0), 0) << ReadFile(out).substr(0, 2000);
    const std::vector<json> trace = ReadTrace(out);

    int bots = 0;
    for (const json& j : trace)
      if (j.value("ev", "") == "spawn" && j.value("kind", "") == "Player" && j.value("bot", false)) ++bots;
    EXPECT_EQ(bots, 5);

    const json* end = nullptr;
    int blueGoals = 0, redGoals = 0;
    for (const json& j : trace) {
      if (j.value("ev", "") == "end") end = &j;
      if (j.value("ev", "") == "goal") (j.value("blueScored", false) ? blueGoals : redGoals) += 1;
    }
    ASSERT_NE(end, nullptr);
    const std::string winner = (*end)["winner"];
    const int winnerScore = (*end)[winner == "Blue" ? "scoreBlue" : "scoreRed"];
    const int loserScore = (*end)[winner == "Blue" ? "scoreRed" : "scoreBlue"];
    EXPECT_EQ(winnerScore, 5);
    EXPECT_LT(loserScore, 5);
    EXPECT_EQ(winner == "Blue" ? blueGoals : redGoals, 5);  // every goal was scored in play
    EXPECT_EQ(trace.back().value("ev", ""), "left");
  }
}

// A shot of this match once left the ball lying behind the east end wall,
// beside the net, where nobody could reach it: the match never ended. The
// ball is now put back in play from there, and the match goes on to its end.
TEST(BotMatch, ABallLostBehindAnEndWallDoesNotStopTheMatch) {
  const auto dir = TempDir("botmatch-lost-ball");
  const auto out = dir / "out.jsonl";
  Process game({Binary("soccer"), "--headless", "--mode", "single", "--allies", "2", "--enemies", "3", "--bot-level",
                "normal", "--autopilot", "--until-end", "--seed", "346", "--trace", "-", "--data-dir",
                (dir / "data").string()},
               out);
  ASSERT_TRUE(game.Started());
  ASSERT_EQ(game.Wait(600.0), 0) << ReadFile(out).substr(0, 2000);
  const std::vector<json> trace = ReadTrace(out);
  const json* end = nullptr;
  double lastTouch = 0.0, longestUntouched = 0.0;
  for (const json& j : trace) {
    const std::string ev = j.value("ev", "");
    if (ev == "end") end = &j;
    if (ev == "possession" || ev == "shot" || ev == "tackle" || ev == "save" || ev == "kickoff") {
      longestUntouched = std::max(longestUntouched, j.value("t", 0.0) - lastTouch);
      lastTouch = j.value("t", 0.0);
    }
  }
  ASSERT_NE(end, nullptr) << "the match did not end";
  EXPECT_LT(longestUntouched, 60.0);
}

}  // namespace
}  // namespace soccer::gamee2e
