#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessProcess.h"
#include "NetServerProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A player whose server goes away mid-match learns it within the silence
// limit, is put back at the menu with a notice saying the link was lost, and
// the game ends cleanly. A player who left on purpose a moment before sees no
// such notice.
struct Drop {
  const char* name;
  bool crash;  // kill -9: nobody says goodbye; otherwise the server closes its links as it stops
};

void PrintTo(const Drop& d, std::ostream* os) { *os << d.name; }

class DroppedClient : public testing::TestWithParam<Drop> {};

TEST_P(DroppedClient, IsToldAtTheMenuAndExitsCleanly) {
  const Drop drop = GetParam();
  const auto dir = TempDir(std::string("dropped-") + drop.name);
  e2e::ServerProcess server;
  ASSERT_TRUE(server.Ready());

  // A match starts with four: seats 0 to 2 stay in until the server goes;
  // seat 3 leaves at its own time limit first, once the match is under way.
  constexpr int kStayers = 3;
  auto trace = [&](int seat) { return dir / ("d" + std::to_string(seat) + ".jsonl"); };
  auto output = [&](int seat) { return dir / ("d" + std::to_string(seat) + ".out"); };
  std::vector<std::unique_ptr<Process>> clients;
  for (int seat = 0; seat <= kStayers; ++seat) {
    const std::string n = std::to_string(seat);
    clients.push_back(std::make_unique<Process>(
        std::vector<std::string>{Binary("soccer"), "--headless", "--mode", "public", "--room", "dropped", "--region",
                                 "eu", "--server", server.Address(), "--name", "D" + n, "--seconds",
                                 seat < kStayers ? "120" : "10", "--trace", trace(seat).string(), "--data-dir",
                                 (dir / ("data" + n)).string()},
        output(seat)));
    ASSERT_TRUE(WaitForText(trace(seat), "\"ev\":\"session\"", 20.0)) << ReadFile(output(seat));
  }
  ASSERT_TRUE(WaitForText(trace(kStayers), "\"ev\":\"kickoff\"", 20.0)) << "the match never started";
  EXPECT_EQ(clients[kStayers]->Wait(30.0), 0) << ReadFile(output(kStayers));
  for (int seat = 0; seat < kStayers; ++seat) ASSERT_TRUE(clients[seat]->Running()) << ReadFile(output(seat));

  const auto cut = Clock::now();
  if (drop.crash) {
    server.Kill();
  } else {
    server.Stop();
  }
  for (int seat = 0; seat < kStayers; ++seat) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    ASSERT_TRUE(WaitForText(trace(seat), "\"ev\":\"left\"", 10.0)) << "the drop went unnoticed";
    const double noticed = std::chrono::duration<double>(Clock::now() - cut).count();
    std::cout << drop.name << ": seat " << seat << " left " << noticed << " s after the server went\n";
    EXPECT_LE(noticed, 2.0) << "noticed late";
  }
  for (int seat = 0; seat < kStayers; ++seat) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    EXPECT_EQ(clients[seat]->Wait(10.0), 0) << ReadFile(output(seat));
    const std::vector<json> t = ReadTrace(trace(seat));
    const auto left = EventsOf(t, "left");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0]["reason"] == "ConnectionTimeout" || left[0]["reason"] == "DisconnectedByServer")
        << left[0].dump();
    // Back at the menu, after the session, with the word for it; and that is the run's last word.
    ASSERT_EQ(t.back()["ev"], "menuNotice") << t.back().dump();
    EXPECT_EQ(t.back()["peer"], 0);
    EXPECT_NE(t.back()["text"].get<std::string>().find("disconnected"), std::string::npos) << t.back().dump();
    EXPECT_GT(t.back()["t"].get<double>(), left[0]["t"].get<double>());
  }

  const std::vector<json> own = ReadTrace(trace(kStayers));
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back()["ev"], "left");
  EXPECT_EQ(own.back()["reason"], "Ok");
  EXPECT_TRUE(EventsOf(own, "menuNotice").empty()) << "a leave of one's own is no loss";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ServerGoes, DroppedClient, testing::Values(Drop{"crash", true}, Drop{"stop", false}),
                         [](const testing::TestParamInfo<Drop>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace soccer::gamee2e
