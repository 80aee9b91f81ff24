#include <gtest/gtest.h>

#include <chrono>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// Four players start the match in a room of the real server; a fifth joins
// while the first kick-off is still four seconds off. Every one of them,
// the latecomer too, runs that kick-off (the whistle and "开球") exactly once.
TEST(KickOffJoin, APlayerJoiningBeforeTheFirstKickOffSeesItLikeEveryoneElse) {
  const auto dir = TempDir("kickoffjoin");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);

  std::vector<std::unique_ptr<Process>> players;
  auto start = [&](int i, const char* seconds) {
    const std::string n = std::to_string(i);
    players.push_back(std::make_unique<Process>(
        std::vector<std::string>{Binary("soccer"), "--headless", "--mode", "public", "--room", "e2e-kickoff",
                                 "--region", "eu", "--server", address, "--name", "K" + n, "--seconds", seconds,
                                 "--trace", (dir / ("k" + n + ".jsonl")).string(), "--data-dir",
                                 (dir / ("data" + n)).string()},
        dir / ("k" + n + ".out")));
    return players.back()->Started();
  };
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(start(i, "16"));
    ASSERT_TRUE(WaitForText(dir / ("k" + std::to_string(i) + ".jsonl"), "\"ev\":\"session\"", 20.0))
        << ReadFile(dir / ("k" + std::to_string(i) + ".out"));
  }
  ASSERT_TRUE(WaitForText(dir / "k0.jsonl", "\"ev\":\"started\"", 20.0)) << ReadFile(dir / "k0.out");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(start(4, "12"));
  ASSERT_TRUE(WaitForText(dir / "k4.jsonl", "\"ev\":\"session\"", 20.0)) << ReadFile(dir / "k4.out");
  const double joinedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "the fifth player was in the room " << joinedAfter << " s after the match started\n";
  // Otherwise this run says nothing about joining during the wait.
  ASSERT_EQ(ReadFile(dir / "k0.jsonl").find("\"ev\":\"kickoff\""), std::string::npos)
      << "the kick-off came before the fifth player was in (a slow machine): the test's premise failed";

  for (size_t i = 0; i < players.size(); ++i)
    ASSERT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / ("k" + std::to_string(i) + ".out"));
  for (size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const std::vector<json> trace = ReadTrace(dir / ("k" + std::to_string(i) + ".jsonl"));
    const auto kickoffs = EventsOf(trace, "kickoff");
    ASSERT_EQ(kickoffs.size(), 1u);
    EXPECT_EQ(kickoffs[0]["text"], "开球");
    // Until the match starts each of the first four is told how many are in
    // ("等待玩家 n/4"), the count only rising; the latecomer is never kept waiting.
    const auto waiting = EventsOf(trace, "waiting");
    if (i == 4) {
      EXPECT_TRUE(waiting.empty()) << waiting.front().dump();
      continue;
    }
    // The fourth completes the room: the match may start before its first
    // notice is drawn, so it alone may not have waited at all.
    if (i < 3) ASSERT_FALSE(waiting.empty());
    if (i == 0) {
      EXPECT_EQ(waiting.front()["players"], 1) << "the first in waits alone";
    }
    int last = 0;
    for (const json& w : waiting) {
      EXPECT_EQ(w["needed"], 4);
      EXPECT_GT(w["players"].get<int>(), last);
      last = w["players"].get<int>();
      EXPECT_LT(w["t"].get<double>(), EventsOf(trace, "started").at(0)["t"].get<double>());
    }
  }
}

}  // namespace
}  // namespace soccer::gamee2e
