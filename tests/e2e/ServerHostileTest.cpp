/*
 * Sends a running room server garbage and then plays an ordinary session on it, to show that the
 * first does not spoil the second. Raw datagrams come first, then an ENet client that joins
 * properly and sends malformed messages, then more datagrams. That client stays connected until
 * the server's status has listed its session, and it is dropped before two normal peers join a
 * session of their own. One generator with a fixed seed supplies the random sizes and bytes
 * throughout.
 */
#include <gtest/gtest.h>

#include <random>

#include "NetServerProcess.h"
#include "UdpPeer.h"
#include "net/NetHarness.h"
#include "net/transport/EnetTransport.h"

namespace soccer::e2e {
namespace {

using nettest::GameManager;

// Raw datagrams at the port: nothing that even looks like ENet.
void SprayUdp(uint16_t port, int count, std::mt19937& rng) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  // Still fits one IPv4 datagram, whose UDP payload may be at most 65507 bytes.
  std::vector<uint8_t> buffer(65000);
  for (int i = 0; i < count; ++i) {
    // Sizes run from 0 to 1499, so empty datagrams can occur too.
    size_t n = rng() % 1500;
    if (i % 100 == 0) n = buffer.size();  // oversized
    for (size_t k = 0; k < n; ++k) buffer[k] = static_cast<uint8_t>(rng());
    ::sendto(s, buffer.data(), n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  ::close(s);
}

// A proper ENet connection that joins, then speaks nonsense. Returned so the
// caller decides when it goes.
std::unique_ptr<EnetTransport> SendBadMessages(const std::string& address, std::mt19937& rng) {
  std::string error;
  auto t = EnetTransport::Client(error);
  if (!t) return nullptr;
  const ConnectionId c = t->Connect(address);
  std::vector<TransportEvent> events;
  bool connected = false;
  // The connection completes only through polling. With waits of 0.01 s this gives up after about
  // 3 s, and the caller gets null.
  for (int i = 0; i < 300 && !connected; ++i) {
    events.clear();
    t->Poll(events);
    for (auto& e : events) connected |= e.type == TransportEvent::Type::Connected;
    t->WaitForTraffic(0.01);
  }
  if (!connected) return nullptr;
  const std::vector<uint8_t> join = MessageCodec::Encode(nettest::RawClient::Join(JoinMode::QuickMatch, "junk"));
  t->Send(c, Channel::Reliable, join);  // the one good message: it makes a session
  for (int i = 0; i < 600; ++i) {
    std::vector<uint8_t> bytes;
    switch (i % 4) {
      case 0:  // a join cut short
        // The cut leaves 0 to size - 1 bytes, so the join is never whole.
        bytes.assign(join.begin(), join.begin() + static_cast<std::ptrdiff_t>(rng() % join.size()));
        break;
      case 1:  // random, under a real type byte
        // At least one byte, because the type is written at index 0 below; it falls in 1 to 43.
        bytes.resize(1 + rng() % 300);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        bytes[0] = static_cast<uint8_t>(1 + rng() % 43);
        break;
      case 2:  // oversized
        bytes.assign(100000, 0x12);
        break;
      case 3:  // well formed, wrong channel
        bytes = join;
        break;
    }
    // Case 3 has to go unreliable to be on the wrong channel. Of the others only the random
    // messages (i % 4 == 1) go reliable.
    t->Send(c, i % 4 == 3 ? Channel::Unreliable : (i % 2 ? Channel::Reliable : Channel::Unreliable), bytes);
    if (i % 50 == 0) t->Flush();
  }
  t->Flush();
  for (int i = 0; i < 20; ++i) {
    events.clear();
    t->Poll(events);
    t->WaitForTraffic(0.01);
  }
  return t;
}

TEST(ServerHostile, GarbageThenAWellBehavedSession) {
  ServerProcess server;
  ASSERT_TRUE(server.Ready());
  std::mt19937 rng(2024);
  SprayUdp(server.Port(), 3000, rng);
  std::unique_ptr<EnetTransport> bad = SendBadMessages(server.Address(), rng);
  ASSERT_TRUE(bad);
  SprayUdp(server.Port(), 1000, rng);
  ASSERT_TRUE(server.Alive()) << "the server survived the garbage";
  const auto [junkCode, junk] = RunCommand(ServerBinary() + " status --address " + server.Address());
  ASSERT_EQ(junkCode, 0);
  EXPECT_NE(junk.find("junk"), std::string::npos) << "the bad client's one good join made a session";
  bad.reset();  // it goes: its session with it

  auto a = MakeUdpPeer(server.Address());
  auto b = MakeUdpPeer(server.Address());
  NetworkRunner& ra = *NetworkRunner::Find(*a);
  NetworkRunner& rb = *NetworkRunner::Find(*b);
  auto ta = ra.StartGame(nettest::NetHarness::Shared("after-the-storm"));
  auto tb = rb.StartGame(nettest::NetHarness::Shared("after-the-storm"));
  ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return ta.IsDone() && tb.IsDone(); }));
  ASSERT_TRUE(ta.Value().ok && tb.Value().ok);
  GameManager& gmA = *a->FindObjectOfType<GameManager>();
  GameManager& gmB = *b->FindObjectOfType<GameManager>();
  // Either peer may hold the authority, so the roles are looked up and not assumed from the join
  // order.
  GameManager& authority = gmA.HasStateAuthority() ? gmA : gmB;
  GameManager& other = &authority == &gmA ? gmB : gmA;
  authority.ScoreBlue = 2;
  authority.RPC_GoalScored(true);
  // Both the changed score and the effect of the call must reach the other peer, and a journal
  // with two entries would not pass.
  ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return other.ScoreBlue == 2 && other.journal.size() == 1; }));

  const auto [code, json] = RunCommand(ServerBinary() + " status --address " + server.Address());
  EXPECT_EQ(code, 0);
  EXPECT_NE(json.find("after-the-storm"), std::string::npos) << json;
  EXPECT_EQ(json.find("junk"), std::string::npos) << "the bad client's session closed when it left";
  ra.Shutdown();
  rb.Shutdown();
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace soccer::e2e
