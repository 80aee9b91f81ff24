#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "HeadlessProcess.h"
#include "ScriptedRoom.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// The real room server and four headless clients in one public room. The
// second to join (not the master client, so it must take the ball's authority
// from another peer) plays Blue from a committed script that takes the ball
// and scores; every client sees the same goal by the same scorer and 1 - 0.
TEST(GoalFourPlayers, AScriptedNonMasterFootballerScoresAndEveryClientSeesTheSameGoalAndScore) {
  const auto dir = TempDir("goal4");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::filesystem::path script = std::filesystem::path(SOCCER_SOURCE_DIR) / "tests/e2e/score_online.jsonl";
  constexpr int kScorer = 1;

  const auto began = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<Process>> players;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRoom(players, address, "e2e-goal", 'g', kScorer, script, dir));
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / ("g" + std::to_string(i) + ".out"));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  // The scorer's footballer, as its own client saw it spawn.
  const std::vector<json> own = ReadTrace(dir / ("g" + std::to_string(kScorer) + ".jsonl"));
  const auto session = EventsOf(own, "session");
  ASSERT_EQ(session.size(), 1u);
  EXPECT_FALSE(session[0]["master"].get<bool>());
  json scorer;
  for (const json& s : EventsOf(own, "spawn"))
    if (s["kind"] == "Player" && s["stateAuthority"] == session[0]["player"]) scorer = s["obj"];
  ASSERT_FALSE(scorer.is_null());
  const auto shots = EventsOf(own, "shot");
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back()["obj"], scorer);
  EXPECT_EQ(shots.back()["pass"], false);

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const std::vector<json> trace = ReadTrace(dir / ("g" + std::to_string(i) + ".jsonl"));
    // Everyone saw the scorer take the ball before the goal.
    bool took = false;
    for (const json& p : EventsOf(trace, "possession")) took = took || p["obj"] == scorer;
    EXPECT_TRUE(took);
    const auto goals = EventsOf(trace, "goal");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0]["blueScored"], true);
    EXPECT_EQ(goals[0]["scorer"], scorer);
    const auto scores = EventsOf(trace, "score");
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores.back()["scoreBlue"], 1);
    EXPECT_EQ(scores.back()["scoreRed"], 0);
    // Play restarts: the first kick-off and the one 5 s after the goal.
    const auto kickoffs = EventsOf(trace, "kickoff");
    ASSERT_EQ(kickoffs.size(), 2u);
    EXPECT_NEAR(kickoffs[1]["t"].get<double>() - goals[0]["t"].get<double>(), 5.0, 0.5);
    if (i == kScorer) std::cout << "goal at t = " << goals[0]["t"].get<double>() << " s on the scorer's client\n";
  }
  std::cout << "four clients ran in " << wall << " s of wall time\n";
}

}  // namespace
}  // namespace soccer::gamee2e
