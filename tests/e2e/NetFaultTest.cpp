#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FaultRelay.h"
#include "HeadlessProcess.h"
#include "NetNamespace.h"

namespace soccer::gamee2e {
namespace {

using e2e::FaultRelay;
using e2e::LinkFaults;
using e2e::NetNamespace;
using nlohmann::json;

// A scripted goal over a bad network: the real server in one network
// namespace, four real headless clients in another, and the relay between
// them bending every datagram. The last client to join plays Blue from the
// committed script that takes the ball and scores.
struct FaultCase {
  const char* name;
  LinkFaults up, down;      // client to server, server to client
  std::optional<double> cut;  // seconds of outage for the plain peer (client 2), from its first kick-off
  bool cutPeerDrops = false;  // the outage outlasts the silence limit
  const char* script = "score_online.jsonl";  // the scorer's, in tests/e2e
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class NetFault : public ::testing::TestWithParam<FaultCase> {};

constexpr int kClients = 4;
constexpr int kScorer = 3;  // last in: its script's clock starts with the match, however slow the joins
constexpr int kCutPeer = 2;

std::filesystem::path TraceOf(const std::filesystem::path& dir, int i) {
  return dir / ("c" + std::to_string(i) + ".jsonl");
}

TEST_P(NetFault, MatchesStartGoalsRegisterOnceAndOnlyAnOutagePastTheLimitDropsAPeer) {
  const FaultCase& c = GetParam();
  ino_t serverInode = 0, clientInode = 0;
  {
    NetNamespace serverNet, clientNet;
    if (!serverNet.Ok() || !clientNet.Ok())
      GTEST_SKIP() << "network fault suite skipped: " << (serverNet.Ok() ? clientNet.Error() : serverNet.Error());
    serverInode = serverNet.Inode();
    clientInode = clientNet.Inode();
    const auto dir = TempDir(std::string("netfault-") + c.name);
    const uint16_t port = serverNet.Run([] { return FreeUdpPort(); });
    auto server = serverNet.Run([&] {
      return std::make_unique<Process>(
          std::vector<std::string>{Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
    });
    ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");

    {
      // A new loss pattern each run, printed so that a failing one can be replayed.
      const uint64_t seed = std::random_device{}();
      std::cout << c.name << ": relay seed " << seed << "\n";
      FaultRelay relay(clientNet, serverNet, port, seed);
      ASSERT_NE(relay.Port(), 0);
      relay.SetFaults(c.up, c.down);  // the joins go over the bad link too
      const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
      const std::filesystem::path script = std::filesystem::path(SOCCER_SOURCE_DIR) / "tests/e2e" / c.script;

      std::vector<std::unique_ptr<Process>> players;
      for (int i = 0; i < kClients; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> args{Binary("soccer"), "--headless", "--mode",   "public",  "--room",
                                      "e2e-fault",      "--region",   "eu",       "--server", address,
                                      "--name",         "F" + n,      "--seconds", "60",      "--trace",
                                      TraceOf(dir, i).string(),       "--data-dir", (dir / ("data" + n)).string()};
        if (i == kScorer) {
          for (const char* a : {"--team", "blue", "--input-script"}) args.emplace_back(a);
          args.push_back(script.string());
        }
        players.push_back(clientNet.Run([&] { return std::make_unique<Process>(args, dir / ("c" + n + ".out")); }));
        ASSERT_TRUE(players.back()->Started());
        // In the room before the next starts: the join order decides the master client,
        // and it is the order in which the relay numbers its clients.
        ASSERT_TRUE(WaitForText(TraceOf(dir, i), "\"ev\":\"session\"", 30.0)) << ReadFile(dir / ("c" + n + ".out"));
      }
      ASSERT_EQ(relay.Clients(), static_cast<size_t>(kClients));

      double noticedAfter = -1.0;
      if (c.cut) {
        ASSERT_TRUE(WaitForText(TraceOf(dir, kCutPeer), "\"ev\":\"kickoff\"", 30.0));
        const auto cutAt = std::chrono::steady_clock::now();
        relay.Cut(kCutPeer, *c.cut);
        if (c.cutPeerDrops) {
          EXPECT_TRUE(WaitForText(TraceOf(dir, kCutPeer), "\"ev\":\"left\"", 10.0));
          noticedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - cutAt).count();
        }
      }
      // Play on until every peer still in has seen the goal and the kick-off
      // after it; then all of them still play, and the test ends them at once,
      // so that no peer's leave (a separate matter, tested with the leavers)
      // plays into these links.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (int i = 0; i < kClients; ++i) {
        if (c.cutPeerDrops && i == kCutPeer) {
          EXPECT_EQ(players[static_cast<size_t>(i)]->Wait(10.0), 0) << "the dropped peer leaves by itself";
          continue;
        }
        while (std::chrono::steady_clock::now() < deadline &&
               EventsOf(ReadTrace(TraceOf(dir, i)), "kickoff").size() < 2)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        if (!(c.cutPeerDrops && i == kCutPeer)) {
          EXPECT_TRUE(players[static_cast<size_t>(i)]->Running()) << ReadFile(dir / ("c" + std::to_string(i) + ".out"));
        }
      }
      std::cout << c.name << ": relay forwarded " << relay.Forwarded() << ", dropped " << relay.Dropped() << "\n";
      if (noticedAfter >= 0.0) {
        std::cout << c.name << ": the cut peer left " << noticedAfter << " s after its link went\n";
        EXPECT_LT(noticedAfter, 3.0) << "a peer cut off notices within the silence limit and a frame or so";
      }
    }
    server->Stop();

    // The scorer's footballer, as its own client saw it spawn.
    const std::vector<json> own = ReadTrace(TraceOf(dir, kScorer));
    const auto session = EventsOf(own, "session");
    ASSERT_EQ(session.size(), 1u);
    json scorer;
    for (const json& s : EventsOf(own, "spawn"))
      if (s["kind"] == "Player" && s["stateAuthority"] == session[0]["player"]) scorer = s["obj"];
    ASSERT_FALSE(scorer.is_null());

    for (int i = 0; i < kClients; ++i) {
      SCOPED_TRACE("client " + std::to_string(i));
      const std::vector<json> trace = ReadTrace(TraceOf(dir, i));
      EXPECT_FALSE(EventsOf(trace, "kickoff").empty()) << "the match started";
      const auto left = EventsOf(trace, "left");
      if (c.cutPeerDrops && i == kCutPeer) {
        ASSERT_EQ(left.size(), 1u);
        const std::string reason = left[0]["reason"];
        EXPECT_TRUE(reason == "ConnectionTimeout" || reason == "DisconnectedByServer") << reason;
        continue;
      }
      EXPECT_TRUE(left.empty()) << "nobody drops";
      // The goal, once, by the scorer, and the score that follows it.
      const auto goals = EventsOf(trace, "goal");
      ASSERT_EQ(goals.size(), 1u);
      // Every footballer stays, but a dropped peer's.
      std::vector<json> players;
      for (const json& s : EventsOf(trace, "spawn"))
        if (s["kind"] == "Player") players.push_back(s["obj"]);
      size_t gone = 0;
      for (const json& d : EventsOf(trace, "despawn"))
        if (std::find(players.begin(), players.end(), d["obj"]) != players.end()) ++gone;
      EXPECT_EQ(gone, c.cutPeerDrops ? 1u : 0u);
      EXPECT_EQ(goals[0]["blueScored"], true);
      EXPECT_EQ(goals[0]["scorer"], scorer);
      const auto scores = EventsOf(trace, "score");
      ASSERT_FALSE(scores.empty());
      EXPECT_EQ(scores.back()["scoreBlue"], 1);
      EXPECT_EQ(scores.back()["scoreRed"], 0);
    }
  }
  // Everything the test made is gone with its processes and descriptors.
  EXPECT_FALSE(NetNamespace::InUse(serverInode));
  EXPECT_FALSE(NetNamespace::InUse(clientInode));
}

const auto kCaseName = [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Links, NetFault,
                         ::testing::Values(FaultCase{"delay50jitter20", {50, 20, 0.0}, {50, 20, 0.0}},
                                           FaultCase{"loss5", {5, 2, 0.05}, {5, 2, 0.05}, 1.0},
                                           FaultCase{"outage3s", {5, 2, 0.0}, {5, 2, 0.0}, 3.0, true}),
                         kCaseName);

// 20 % loss each way with 0-200 ms of delay, joins included. The scorer
// carries the ball over the line before he shoots, so under this loss the
// goal is often judged while he still holds it, and the judge may get the
// ball's state before the notice that it no longer holds the ball. The
// scorer's team, asked for at his join, can take seconds to come back over
// this link, so he starts his run later.
INSTANTIATE_TEST_SUITE_P(HeavyLoss, NetFault,
                         ::testing::Values(FaultCase{"loss20jitter100", {100, 100, 0.20}, {100, 100, 0.20}, {},
                                                     false, "score_online_late.jsonl"}),
                         kCaseName);

}  // namespace
}  // namespace soccer::gamee2e
