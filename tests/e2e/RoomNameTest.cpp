#include <gtest/gtest.h>

#include <set>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// Players through the real server, all asking for one room name of eleven
// Chinese characters (33 bytes of UTF-8). The first asks for a public room,
// the second for a private room of the same name, the third for the public
// room again: the private one is a room of its own, the third joins the
// first. A name of 32 Chinese characters is a room as well.
TEST(RoomNameEndToEnd, LongChineseNamesJoinAndPrivateAndPublicRoomsOfOneNameNeverMix) {
  const auto dir = TempDir("roomname");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::string eleven = "十一个字的中文房间名字";
  std::string thirtyTwo;
  for (int i = 0; i < 32; ++i) thirtyTwo += "球";

  struct Run {
    const char* mode;
    std::string room;
  };
  const std::vector<Run> runs = {{"public", eleven}, {"private", eleven}, {"public", eleven}, {"private", thirtyTwo}};
  std::vector<std::unique_ptr<Process>> players;
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string n = std::to_string(i);
    players.push_back(std::make_unique<Process>(
        std::vector<std::string>{Binary("soccer"), "--headless", "--mode", runs[i].mode, "--room", runs[i].room,
                                 "--region", "eu", "--server", address, "--name", "R" + n, "--seconds", "8",
                                 "--trace", (dir / ("r" + n + ".jsonl")).string(), "--data-dir",
                                 (dir / ("data" + n)).string()},
        dir / ("r" + n + ".out")));
    ASSERT_TRUE(players.back()->Started());
    // In its room before the next asks, so who is first in which room is known.
    ASSERT_TRUE(WaitForText(dir / ("r" + n + ".jsonl"), "\"ev\":\"session\"", 20.0))
        << ReadFile(dir / ("r" + n + ".out"));
  }
  for (size_t i = 0; i < runs.size(); ++i)
    ASSERT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / ("r" + std::to_string(i) + ".out"));

  std::vector<json> sessions;
  for (size_t i = 0; i < runs.size(); ++i) {
    const auto found = EventsOf(ReadTrace(dir / ("r" + std::to_string(i) + ".jsonl")), "session");
    ASSERT_EQ(found.size(), 1u) << "client " << i << " never joined";
    sessions.push_back(found[0]);
    EXPECT_EQ(found[0]["session"], runs[i].room) << "client " << i;
  }
  EXPECT_TRUE(sessions[0]["master"].get<bool>());
  EXPECT_TRUE(sessions[1]["master"].get<bool>()) << "the private room was the public room";
  EXPECT_EQ(sessions[1]["player"], 1);
  EXPECT_FALSE(sessions[2]["master"].get<bool>()) << "the public room was not joined again";
  EXPECT_EQ(sessions[2]["player"], 2);
  EXPECT_TRUE(sessions[3]["master"].get<bool>());
}

// Two players start quick matches in two regions, so each makes a room:
// the rooms' names are four digits, and not the same one for everybody.
TEST(RoomNameEndToEnd, QuickMatchRoomsAreNotAllGivenTheSameName) {
  const auto dir = TempDir("quickname");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  std::set<std::string> names;
  // Three tries: two draws of 1000 … 9998 are the same once in 9000.
  for (int run = 0; run < 3 && names.size() < 2; ++run)
    for (const char* region : {"eu", "us"}) {
      const std::string tag = std::string(region) + std::to_string(run);
      Process player({Binary("soccer"), "--headless", "--mode", "quick", "--region", region, "--server", address,
                      "--name", "Q" + tag, "--seconds", "2", "--trace", (dir / (tag + ".jsonl")).string(),
                      "--data-dir", (dir / ("data" + tag)).string()},
                     dir / (tag + ".out"));
      ASSERT_EQ(player.Wait(60.0), 0) << ReadFile(dir / (tag + ".out"));
      const auto session = EventsOf(ReadTrace(dir / (tag + ".jsonl")), "session");
      ASSERT_EQ(session.size(), 1u) << ReadFile(dir / (tag + ".out"));
      const std::string name = session[0]["session"].get<std::string>();
      EXPECT_EQ(name.size(), 4u) << name;
      EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
      names.insert(name);
    }
  EXPECT_GE(names.size(), 2u) << "every quick match asked for the room " << *names.begin();
}

}  // namespace
}  // namespace soccer::gamee2e
