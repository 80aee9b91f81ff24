#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Flooder.h"
#include "HeadlessProcess.h"
#include "ScriptedRoom.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// Four real headless clients play a match through the real server while one
// host sends it 100,000 junk datagrams a second from before the first join
// to the end: nobody is dropped, the scripted goal is seen once by everyone,
// and every client leaves as it meant to.
TEST(FloodHeadless, FourHeadlessClientsPlayThroughAHundredThousandJunkDatagramsASecond) {
  const auto dir = TempDir("flood4");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::filesystem::path script = std::filesystem::path(SOCCER_SOURCE_DIR) / "tests/e2e/score_online.jsonl";
  constexpr int kScorer = 1;

  std::atomic<bool> stop{false};
  uint64_t sent = 0;
  const auto floodStart = std::chrono::steady_clock::now();
  // Bounded: at most 40 s, 4 million datagrams.
  std::thread flooder([&] { sent = e2e::Flood(static_cast<uint16_t>(port), 100000, 40.0, stop); });
  struct StopFlood {
    std::atomic<bool>& stop;
    std::thread& t;
    ~StopFlood() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } stopFlood{stop, flooder};

  std::vector<std::unique_ptr<Process>> players;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRoom(players, address, "e2e-flood", 'f', kScorer, script, dir));
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / ("f" + std::to_string(i) + ".out"));
  stop = true;
  flooder.join();
  const double seconds = e2e::SecondsSince(floodStart);
  std::cout << "flood: " << sent << " datagrams in " << seconds << " s (" << static_cast<double>(sent) / seconds
            << " a second)\n";
  EXPECT_GE(static_cast<double>(sent) / seconds, 95000.0) << "the flood did not reach its rate";

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const std::vector<json> trace = ReadTrace(dir / ("f" + std::to_string(i) + ".jsonl"));
    const auto goals = EventsOf(trace, "goal");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0]["blueScored"], true);
    const auto scores = EventsOf(trace, "score");
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores.back()["scoreBlue"], 1);
    const auto left = EventsOf(trace, "left");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["reason"], "Ok") << "dropped during the flood";
  }
}

}  // namespace
}  // namespace soccer::gamee2e
