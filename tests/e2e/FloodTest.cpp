// The real room server against one hostile host on loopback: a junk flood
// during a live match, a storm of half-open handshakes while a new player
// joins, and peers that go silent (killed) on either side of the link.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "NetServerProcess.h"
#include "UdpPeer.h"
#include "Flooder.h"
#include "net/RawEnet.h"

namespace soccer::e2e {
namespace {

using nettest::EnetConnectPacket;
using nettest::GameManager;
using nettest::RawUdp;

double Since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct Room {
  explicit Room(const std::string& address, int players) {
    for (int i = 0; i < players; ++i) worlds.push_back(MakeUdpPeer(address));
  }
  std::vector<World*> All() const {
    std::vector<World*> out;
    for (auto& w : worlds) out.push_back(w.get());
    return out;
  }
  NetworkRunner& Runner(size_t i) { return *NetworkRunner::Find(*worlds[i]); }
  // Each player starts once the one before is in, so the master client is the first.
  bool JoinAll(const std::string& name) {
    for (size_t i = 0; i < worlds.size(); ++i) {
      auto task = Runner(i).StartGame(nettest::NetHarness::Shared(name));
      if (!StepUntil(All(), [&] { return task.IsDone(); }) || !task.Value().ok) return false;
    }
    return StepUntil(All(), [&] { return AllSee(worlds.size()); });
  }
  bool AllSee(size_t players) {
    for (size_t i = 0; i < worlds.size(); ++i)
      if (!Runner(i).IsRunning() || Runner(i).ActivePlayers().size() != players) return false;
    return true;
  }
  GameManager& Authority() {
    for (auto& w : worlds)
      if (auto* gm = w->FindObjectOfType<GameManager>(); gm->HasStateAuthority()) return *gm;
    return *worlds[0]->FindObjectOfType<GameManager>();
  }
  bool AllScore(int32_t blue) {
    for (auto& w : worlds)
      if (w->FindObjectOfType<GameManager>()->ScoreBlue != blue) return false;
    return true;
  }
  std::vector<std::unique_ptr<World>> worlds;
};

TEST(Flood, LiveMatchKeepsEveryPlayerAtAHundredThousandJunkDatagramsASecond) {
  ServerProcess server;
  ASSERT_TRUE(server.Ready());
  Room room(server.Address(), 4);
  ASSERT_TRUE(room.JoinAll("under-fire"));

  std::atomic<bool> stop{false};
  uint64_t sent = 0;
  const auto start = std::chrono::steady_clock::now();
  std::thread flooder([&] { sent = Flood(server.Port(), 110000, 5.0, stop); });
  // Play on through it: a goal a second, seen by every peer.
  int32_t goals = 0;
  bool allKept = true;
  while (Since(start) < 5.0) {
    room.Authority().ScoreBlue = ++goals;
    allKept &= StepUntil(room.All(), [&] { return room.AllScore(goals); }, 1.0);
    allKept &= room.AllSee(4);
    StepUntil(room.All(), [] { return false; }, 0.5);
  }
  stop = true;
  flooder.join();
  const double seconds = Since(start);
  std::printf("flood: %llu datagrams in %.2f s (%.0f a second), %d goals\n", static_cast<unsigned long long>(sent),
              seconds, static_cast<double>(sent) / seconds, goals);
  EXPECT_GE(static_cast<double>(sent) / seconds, 95000.0) << "the flood did not reach its rate";
  EXPECT_TRUE(allKept) << "a goal was not seen by every player in time during the flood";
  ASSERT_TRUE(StepUntil(room.All(), [&] { return room.AllSee(4); }, 2.0)) << "a player was dropped";
  EXPECT_TRUE(server.Alive());
  for (size_t i = 0; i < room.worlds.size(); ++i) room.Runner(i).Shutdown();
  EXPECT_EQ(server.Stop(), 0);
}

TEST(Flood, NewPlayerJoinsWithinTwoSecondsWhileFourThousandHalfOpenConnectionsArrive) {
  ServerProcess server;
  ASSERT_TRUE(server.Ready());
  // A host that answers for its address: cookies for 32 of its ports, each
  // used for a connect it never finishes.
  std::vector<std::unique_ptr<RawUdp>> answering;
  std::vector<uint32_t> cookies;
  for (int i = 0; i < 32; ++i) {
    answering.push_back(std::make_unique<RawUdp>("127.0.0.3"));
    const auto cookie = answering.back()->AskCookie(server.Port());
    ASSERT_TRUE(cookie.has_value());
    cookies.push_back(*cookie);
  }
  // 4,000 connect packets in about 0.1 s, as the lock-out attack sent them.
  RawUdp forger("127.0.0.2");
  std::mt19937 rng(5);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4000; ++i) {
    if (i % 125 == 0) {
      const size_t k = static_cast<size_t>(i / 125);
      answering[k]->SendTo(server.Port(), EnetConnectPacket(cookies[k], rng()));
    } else {
      forger.SendTo(server.Port(), EnetConnectPacket(static_cast<uint32_t>(rng()), rng()));
    }
    if (i % 40 == 39) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto player = MakeUdpPeer(server.Address());
  NetworkRunner& runner = *NetworkRunner::Find(*player);
  const auto joinStart = std::chrono::steady_clock::now();
  auto task = runner.StartGame(nettest::NetHarness::Shared("late-comer"));
  ASSERT_TRUE(StepUntil({player.get()}, [&] { return task.IsDone(); }, 5.0));
  const double joined = Since(joinStart);
  std::printf("half-open storm sent in %.2f s; the new player joined %.3f s after it\n",
              std::chrono::duration<double>(joinStart - start).count(), joined);
  ASSERT_TRUE(task.Value().ok) << task.Value().errorMessage;
  EXPECT_LT(joined, 2.0);
  runner.Shutdown();
  EXPECT_EQ(server.Stop(), 0);
}

// A player whose process hangs or dies sends nothing: the server drops it
// within two seconds and the others see it leave.
TEST(Flood, SilentPlayerIsDroppedWithinTwoSeconds) {
  ServerProcess server;
  ASSERT_TRUE(server.Ready());
  Room room(server.Address(), 3);
  ASSERT_TRUE(room.JoinAll("hang-up"));
  std::vector<World*> rest = {room.worlds[0].get(), room.worlds[1].get()};  // the third stops stepping
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StepUntil(rest, [&] {
    return room.Runner(0).ActivePlayers().size() == 2 && room.Runner(1).ActivePlayers().size() == 2;
  }, 5.0));
  const double noticed = Since(start);
  std::printf("a silent player was gone for the others after %.3f s\n", noticed);
  EXPECT_LT(noticed, 2.0);
  EXPECT_TRUE(room.Runner(0).IsRunning() && room.Runner(1).IsRunning());
  room.Runner(0).Shutdown();
  room.Runner(1).Shutdown();
}

struct ShutdownWatch : NetworkRunnerCallbacks {
  void OnShutdown(NetworkRunner&, ShutdownReason r) override {
    reason = r;
    at = std::chrono::steady_clock::now();
    done = true;
  }
  bool done = false;
  ShutdownReason reason = ShutdownReason::Ok;
  std::chrono::steady_clock::time_point at;
};

// The server dies without a word: every client notices within two seconds
// and its runner shuts down as disconnected by the server.
TEST(Flood, ClientsNoticeAKilledServerWithinTwoSeconds) {
  ServerProcess server;
  ASSERT_TRUE(server.Ready());
  Room room(server.Address(), 2);
  ASSERT_TRUE(room.JoinAll("lights-out"));
  ShutdownWatch watch[2];
  for (int i = 0; i < 2; ++i) room.Runner(i).AddCallbacks(watch[i]);
  const auto start = std::chrono::steady_clock::now();
  server.Kill();
  ASSERT_TRUE(StepUntil(room.All(), [&] { return watch[0].done && watch[1].done; }, 5.0));
  for (auto& w : watch) {
    const double noticed = std::chrono::duration<double>(w.at - start).count();
    std::printf("a client noticed the killed server after %.3f s\n", noticed);
    EXPECT_EQ(w.reason, ShutdownReason::DisconnectedByServer);
    EXPECT_LT(noticed, 2.0);
  }
}

}  // namespace
}  // namespace soccer::e2e
