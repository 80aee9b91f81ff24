#include <gtest/gtest.h>

#include <map>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// Each human footballer's last team as one client's trace saw it.
std::map<int, std::string> FinalTeams(const std::vector<json>& trace) {
  std::map<int, bool> human;
  for (const json& s : EventsOf(trace, "spawn"))
    if (s["kind"] == "Player") human[s["obj"].get<int>()] = !s["bot"].get<bool>();
  std::map<int, std::string> teams;
  for (const json& t : EventsOf(trace, "team")) {
    const int obj = t["obj"].get<int>();
    if (human[obj]) teams[obj] = t["team"].get<std::string>();
  }
  return teams;
}

// Players launched all at once into one room through the real server: their
// team requests reach the match authority a moment apart, each picking the
// side that looked smaller. The teams still end at most three a side and
// at most two apart, everyone has one, and every client sees the same.
TEST(TeamLimit, PlayersStartedAtOnceEndWithinTheTeamLimitsOnEveryPeer) {
  for (const int count : {6, 4}) {
    SCOPED_TRACE(std::to_string(count) + " players");
    const auto dir = TempDir("teams" + std::to_string(count));
    const int port = FreeUdpPort();
    Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
    ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
    const std::string address = "127.0.0.1:" + std::to_string(port);

    std::vector<std::unique_ptr<Process>> players;
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      players.push_back(std::make_unique<Process>(
          std::vector<std::string>{Binary("soccer"), "--headless", "--mode", "public", "--room", "e2e-teams",
                                   "--region", "eu", "--server", address, "--name", "T" + n, "--seconds", "12",
                                   "--trace", (dir / ("t" + n + ".jsonl")).string(), "--data-dir",
                                   (dir / ("data" + n)).string()},
          dir / ("t" + n + ".out")));
      ASSERT_TRUE(players.back()->Started());
    }
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / ("t" + std::to_string(i) + ".out"));

    std::map<int, std::string> first;
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("client " + std::to_string(i));
      const std::map<int, std::string> teams = FinalTeams(ReadTrace(dir / ("t" + std::to_string(i) + ".jsonl")));
      int blue = 0, red = 0;
      for (const auto& [obj, team] : teams) {
        blue += team == "Blue";
        red += team == "Red";
      }
      std::cout << count << " players, client " << i << ": Blue " << blue << " / Red " << red << "\n";
      EXPECT_EQ(blue + red, count) << "someone is still without a team";
      EXPECT_LE(blue, 3);
      EXPECT_LE(red, 3);
      EXPECT_LE(std::abs(blue - red), 2);
      if (i == 0)
        first = teams;
      else
        EXPECT_EQ(teams, first) << "this client sees other teams than client 0";
    }
  }
}

}  // namespace
}  // namespace soccer::gamee2e
