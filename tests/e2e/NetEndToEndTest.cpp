/*
 * Plays one room through a real server process with two peers that live in this process. The
 * phases build on each other: the join order settles who is master, the spawned ids are looked up
 * again after the leave, and the match controller's authority passes from one peer to the other.
 * StepUntil drives the listed worlds until a condition holds, so each exchange is awaited before
 * its result is checked. A second test runs the status command with no server there.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "NetServerProcess.h"
#include "UdpPeer.h"
#include "net/NetHarness.h"

namespace soccer::e2e {
namespace {

using nettest::Footballer;
using nettest::GameManager;

TEST(NetEndToEnd, TwoPeersPlayThroughTheRealServer) {
  ServerProcess server;
  ASSERT_TRUE(server.Ready()) << "soccer-server did not start";
  auto a = MakeUdpPeer(server.Address(), "peer 1");
  auto b = MakeUdpPeer(server.Address(), "peer 2");
  NetworkRunner& ra = *NetworkRunner::Find(*a);
  NetworkRunner& rb = *NetworkRunner::Find(*b);
  // Both worlds are stepped together, because what one peer sends shows only once the other runs
  // too.
  std::vector<World*> both = {a.get(), b.get()};

  // Join: one named room, a then b.
  auto ta = ra.StartGame(nettest::NetHarness::Shared("e2e-room"));
  ASSERT_TRUE(StepUntil(both, [&] { return ta.IsDone(); }));
  ASSERT_TRUE(ta.Value().ok) << ToString(ta.Value().shutdownReason);
  // Peer b starts only after a is in, which makes a the master client that b must report below.
  auto tb = rb.StartGame(nettest::NetHarness::Shared("e2e-room"));
  ASSERT_TRUE(StepUntil(both, [&] { return tb.IsDone(); }));
  ASSERT_TRUE(tb.Value().ok) << ToString(tb.Value().shutdownReason);
  ASSERT_TRUE(StepUntil(both, [&] { return ra.ActivePlayers().size() == 2; }));
  EXPECT_EQ(rb.MasterClient(), ra.LocalPlayer());
  EXPECT_EQ(rb.SessionInfo().Name(), "e2e-room");

  // Spawn: each footballer shows on the other peer.
  NetworkObject* fa = ra.Spawn("Footballer", {1, 0, 2}, Quaternion::Identity(), ra.LocalPlayer());
  NetworkObject* fb = rb.Spawn("Footballer", {3, 0, 4}, Quaternion::Identity(), rb.LocalPlayer());
  ASSERT_TRUE(fa && fb);
  fb->GetComponent<Footballer>()->Nickname = "Bee";
  // Ids are copied out now because idA is needed after a has left, when its object should no
  // longer be found.
  const NetworkId idA = fa->Id(), idB = fb->Id();
  ASSERT_TRUE(StepUntil(both, [&] { return ra.FindObject(idB) && rb.FindObject(idA); }));
  EXPECT_EQ(ra.FindObject(idB)->GetComponent<Footballer>()->Nickname.Get(), "Bee");

  // State: the match authority's words reach b; b's own write does not stick.
  GameManager& gmA = *a->FindObjectOfType<GameManager>();
  GameManager& gmB = *b->FindObjectOfType<GameManager>();
  gmA.ScoreRed = 3;
  ASSERT_TRUE(StepUntil(both, [&] { return gmB.ScoreRed == 3; }));
  gmB.ScoreRed = 8;
  // The condition never holds, so this steps for the whole 0.2 s, time for b's 8 to give way to
  // the authority's 3.
  StepUntil(both, [] { return false; }, 0.2);
  EXPECT_EQ(gmB.ScoreRed, 3);
  EXPECT_EQ(gmA.ScoreRed, 3);

  // RPC: to the match authority with the sender's player, and to all.
  gmB.RPC_SelectTeam(true);
  gmA.RPC_GoalScored(false);
  // Peer a ends with two entries: its own GoalScored, as the call goes to all, and then b's
  // SelectTeam, which has to cross the server first. That is why the checks read index 1 on a and
  // index 0 on b.
  ASSERT_TRUE(StepUntil(both, [&] { return !gmB.journal.empty() && gmA.journal.size() == 2; }));
  EXPECT_EQ(gmA.journal[1], "SelectTeam blue from " + rb.LocalPlayer().ToString());
  EXPECT_EQ(gmB.journal[0], "GoalScored red from " + ra.LocalPlayer().ToString());
  EXPECT_LT(ra.GetPlayerRtt(ra.LocalPlayer()), 0.5) << "the round trip is measured";

  // Status: an operator sees the room, and its traffic over the last full second.
  StepUntil(both, [] { return false; }, 1.2);
  const auto [code, json] = RunCommand(ServerBinary() + " status --address " + server.Address());
  ASSERT_EQ(code, 0) << json;
  const nlohmann::json status = nlohmann::json::parse(json);
  ASSERT_EQ(status["regions"].size(), 4u);
  EXPECT_EQ(status["regions"][0]["code"], "asia");
  ASSERT_EQ(status["regions"][0]["sessions"].size(), 1u);
  const auto& room = status["regions"][0]["sessions"][0];
  EXPECT_EQ(room["name"], "e2e-room");
  EXPECT_EQ(room["players"], 2);
  EXPECT_EQ(room["capacity"], 8);
  EXPECT_EQ(room["visible"], true);
  EXPECT_EQ(room["open"], true);
  EXPECT_GT(room["downBytesPerSecond"].get<int>(), 0) << "the server counts what it sends each client";
  EXPECT_GT(room["upBytesPerSecond"].get<int>(), 0);

  // Leave: a goes; b becomes master, a's footballer is gone, the match controller follows.
  ra.Shutdown();
  // Only b is stepped from here on, since a has shut down.
  ASSERT_TRUE(StepUntil({b.get()}, [&] { return rb.ActivePlayers().size() == 1; }));
  EXPECT_TRUE(rb.IsSharedModeMasterClient());
  EXPECT_EQ(rb.FindObject(idA), nullptr);
  // Awaited separately, as the authority may arrive later than the news that a left.
  ASSERT_TRUE(StepUntil({b.get()}, [&] { return gmB.HasStateAuthority(); }));
  rb.Shutdown();
  EXPECT_TRUE(server.Alive());
  EXPECT_EQ(server.Stop(), 0) << "a clean stop on SIGINT";
}

TEST(NetEndToEnd, StatusWithoutAServerFails) {
  // The port is a free one with no server behind it, and 2>&1 folds the error stream into the
  // output searched below.
  const auto [code, out] =
      RunCommand(ServerBinary() + " status --timeout 0.5 --address 127.0.0.1:" + std::to_string(FreeUdpPort()) + " 2>&1");
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("no answer"), std::string::npos) << out;
}

}  // namespace
}  // namespace soccer::e2e
