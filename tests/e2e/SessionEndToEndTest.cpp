#include <gtest/gtest.h>

#include <map>
#include <set>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// The real room server on a free loopback port and four headless players in
// one public room, then a fifth who asks for a quick match in another region.
TEST(SessionEndToEnd, FourPlayersInOneRoomStartTheMatchAndAnotherRegionIsAnotherSession) {
  const auto dir = TempDir("session");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);

  std::vector<std::unique_ptr<Process>> players;
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    players.push_back(std::make_unique<Process>(
        std::vector<std::string>{Binary("soccer"), "--headless", "--mode", "public", "--room", "e2e-room", "--region",
                                 "eu", "--server", address, "--name", "P" + n, "--seconds", "14", "--trace",
                                 (dir / ("p" + n + ".jsonl")).string(), "--data-dir", (dir / ("data" + n)).string()},
        dir / ("p" + n + ".out")));
    // The next one starts once this one is in the room, so the join order
    // (and with it the master client) does not depend on the machine's load.
    ASSERT_TRUE(WaitForText(dir / ("p" + n + ".jsonl"), "\"ev\":\"session\"", 20.0))
        << ReadFile(dir / ("p" + n + ".out"));
  }
  Process fifth({Binary("soccer"), "--headless", "--mode", "quick", "--region", "us", "--server", address, "--name",
                 "P4", "--seconds", "6", "--trace", (dir / "p4.jsonl").string(), "--data-dir", (dir / "data4").string()},
                dir / "p4.out");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / ("p" + std::to_string(i) + ".out"));
  EXPECT_EQ(fifth.Wait(30.0), 0) << ReadFile(dir / "p4.out");

  std::set<std::string> sessions;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("player " + std::to_string(i));
    const std::vector<json> trace = ReadTrace(dir / ("p" + std::to_string(i) + ".jsonl"));
    const auto session = EventsOf(trace, "session");
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["mode"], "shared");
    EXPECT_EQ(session[0]["region"], "eu");
    EXPECT_EQ(session[0]["master"], i == 0);
    sessions.insert(session[0]["session"].get<std::string>());

    // Four footballers, each with a team by the end.
    std::map<int, std::string> teamOf;
    for (const json& s : EventsOf(trace, "spawn"))
      if (s["kind"] == "Player") teamOf[s["obj"].get<int>()] = "None";
    EXPECT_EQ(teamOf.size(), 4u);
    for (const json& t : EventsOf(trace, "team")) teamOf[t["obj"].get<int>()] = t["team"].get<std::string>();
    int blue = 0, red = 0;
    for (const auto& [obj, team] : teamOf) {
      EXPECT_NE(team, "None") << "footballer " << obj;
      blue += team == "Blue";
      red += team == "Red";
    }
    EXPECT_EQ(blue, 2);  // the team rule keeps the sides even
    EXPECT_EQ(red, 2);

    const auto started = EventsOf(trace, "started");
    const auto kickoffs = EventsOf(trace, "kickoff");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(kickoffs.size(), 1u);
    EXPECT_EQ(kickoffs[0]["text"], "开球");
    // The match authority starts the match and sends the kick-off 4 s later.
    // Another peer learns of the start from the next state update but of the
    // kick-off from an RPC, so on a busy machine its gap can come out shorter.
    const double gap = kickoffs[0]["t"].get<double>() - started[0]["t"].get<double>();
    if (i == 0)
      EXPECT_NEAR(gap, 4.0, 0.4);
    else
      EXPECT_TRUE(gap > 3.0 && gap < 4.4) << "gap " << gap;
    ASSERT_EQ(EventsOf(trace, "left").size(), 1u);
  }
  EXPECT_EQ(sessions.size(), 1u);
  EXPECT_EQ(*sessions.begin(), "e2e-room");

  const std::vector<json> other = ReadTrace(dir / "p4.jsonl");
  const auto otherSession = EventsOf(other, "session");
  ASSERT_EQ(otherSession.size(), 1u);
  EXPECT_EQ(otherSession[0]["region"], "us");
  EXPECT_NE(otherSession[0]["session"], "e2e-room");
  EXPECT_EQ(otherSession[0]["master"], true);  // alone in its own session
  int footballers = 0;
  for (const json& s : EventsOf(other, "spawn")) footballers += s["kind"] == "Player";
  EXPECT_EQ(footballers, 1);

  server.Stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
