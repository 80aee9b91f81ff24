// The UDP transport on loopback: the cookie handshake, what a hostile host
// can and cannot hold, junk screening, and the heartbeat that notices a
// silent peer.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "net/RawEnet.h"
#include "net/transport/EnetTransport.h"

namespace soccer {
namespace {

using nettest::EnetConnectPacket;
using nettest::RawUdp;

struct Loopback {
  explicit Loopback(EnetServerLimits limits = {}) {
    std::string error;
    for (uint16_t p = 28100; p < 28400 && !server; p = static_cast<uint16_t>(p + 7)) {
      server = EnetTransport::Listen("127.0.0.1", p, limits, error);
      port = p;
    }
  }
  std::unique_ptr<EnetTransport> NewClient() {
    std::string error;
    return EnetTransport::Client(error);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

  std::unique_ptr<EnetTransport> server;
  uint16_t port = 0;
  std::vector<TransportEvent> serverEvents;
};

// Polls the given sides (and waits a little) until `done` or the time is up.
bool PollUntil(const std::vector<std::pair<EnetTransport*, std::vector<TransportEvent>*>>& sides,
               const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (auto& [t, events] : sides) {
      t->Poll(*events);
      t->Flush();
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

size_t Count(const std::vector<TransportEvent>& events, TransportEvent::Type type) {
  size_t n = 0;
  for (const auto& e : events) n += e.type == type;
  return n;
}

// A client of `net`'s server (or of whatever listens at `address`) and the
// two sides to poll.
struct Link {
  Link(Loopback& net, const std::string& address)
      : client(net.NewClient()), c(client->Connect(address)), net_(net) {}
  // Until both sides have reported the connection.
  bool Up(double seconds = 3.0) {
    return PollUntil(both, [&] {
      return Count(net_.serverEvents, TransportEvent::Type::Connected) == 1 &&
             Count(clientEvents, TransportEvent::Type::Connected) == 1;
    }, seconds);
  }
  std::unique_ptr<EnetTransport> client;
  std::vector<TransportEvent> clientEvents;
  ConnectionId c;
  Loopback& net_;
  std::vector<std::pair<EnetTransport*, std::vector<TransportEvent>*>> both{{net_.server.get(), &net_.serverEvents},
                                                                           {client.get(), &clientEvents}};
};

TEST(EnetTransportTest, ClientGetsACookieThenConnectsAndBothChannelsCarry) {
  Loopback net;
  ASSERT_TRUE(net.server);
  Link link(net, net.Address());
  auto& client = link.client;
  auto& clientEvents = link.clientEvents;
  const ConnectionId c = link.c;
  const auto& both = link.both;
  ASSERT_TRUE(link.Up(3.0));
  EXPECT_GE(net.server->Stats().cookiesSent, 1u);
  EXPECT_EQ(net.server->Stats().connectsRefused, 0u);

  const ConnectionId s = net.serverEvents[0].connection;
  const std::vector<uint8_t> a = {1, 2, 3}, b = {4, 5};
  EXPECT_TRUE(client->Send(c, Channel::Reliable, a));
  EXPECT_TRUE(net.server->Send(s, Channel::Unreliable, b));
  ASSERT_TRUE(PollUntil(both, [&] {
    return Count(net.serverEvents, TransportEvent::Type::Received) == 1 &&
           Count(clientEvents, TransportEvent::Type::Received) == 1;
  }, 3.0));
  EXPECT_EQ(net.serverEvents.back().data, a);
  EXPECT_EQ(net.serverEvents.back().channel, Channel::Reliable);
  EXPECT_EQ(clientEvents.back().data, b);
  EXPECT_EQ(clientEvents.back().channel, Channel::Unreliable);
  // Heartbeats are the transport's own: an idle second brings no events.
  const size_t before = net.serverEvents.size() + clientEvents.size();
  PollUntil(both, [] { return false; }, 1.0);
  EXPECT_EQ(net.serverEvents.size() + clientEvents.size(), before);
}

// Thousands of connect packets without a cookie (what a host forging its
// source sends) take no slot, and a real client still gets in at once.
TEST(EnetTransportTest, ConnectsWithoutACookieHoldNoSlot) {
  Loopback net;
  ASSERT_TRUE(net.server);
  RawUdp attacker("127.0.0.2");
  ASSERT_TRUE(attacker.Ok());
  std::mt19937 rng(7);
  for (int i = 0; i < 4000; ++i) attacker.SendTo(net.port, EnetConnectPacket(static_cast<uint32_t>(rng()), rng()));
  PollUntil({{net.server.get(), &net.serverEvents}}, [&] { return net.server->Stats().connectsRefused >= 4000; }, 3.0);
  EXPECT_EQ(net.server->Stats().connectsRefused, 4000u);
  EXPECT_EQ(net.server->HalfOpenCount(), 0u);
  EXPECT_TRUE(net.serverEvents.empty());

  auto client = net.NewClient();
  std::vector<TransportEvent> clientEvents;
  client->Connect(net.Address());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PollUntil({{net.server.get(), &net.serverEvents}, {client.get(), &clientEvents}},
                        [&] { return Count(clientEvents, TransportEvent::Type::Connected) == 1; }, 2.0));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
}

// A host that answers for its address (it has real cookies) but never
// finishes a handshake holds a few slots for a short while, not every slot
// for ENet's 30 s. A cookie is for one address and port only.
TEST(EnetTransportTest, HalfOpenHandshakesAreLimitedPerAddressAndExpire) {
  EnetServerLimits limits;
  limits.maxHalfOpenPerAddress = 4;
  limits.handshakeTimeout = 0.3;
  Loopback net(limits);
  ASSERT_TRUE(net.server);
  std::vector<std::unique_ptr<RawUdp>> sockets;
  std::atomic<int> asked{0};
  std::thread serve([&] {  // the cookie exchange needs the server polling
    PollUntil({{net.server.get(), &net.serverEvents}}, [&] { return asked == 10; }, 5.0);
  });
  std::vector<uint32_t> cookies;
  for (int i = 0; i < 10; ++i) {
    auto s = std::make_unique<RawUdp>("127.0.0.3");
    const auto cookie = s->AskCookie(net.port);
    ++asked;
    if (!cookie) {
      asked = 10;
      serve.join();
      FAIL() << "no cookie";
    }
    cookies.push_back(*cookie);
    sockets.push_back(std::move(s));
  }
  serve.join();
  // One socket's cookie is no good from another port.
  sockets[0]->SendTo(net.port, EnetConnectPacket(cookies[1], 99));
  for (int i = 0; i < 10; ++i) sockets[i]->SendTo(net.port, EnetConnectPacket(cookies[i], 100u + i));
  PollUntil({{net.server.get(), &net.serverEvents}}, [&] { return net.server->Stats().connectsRefused >= 7; }, 2.0);
  EXPECT_EQ(net.server->Stats().connectsRefused, 7u);  // the wrong cookie and six over the limit
  EXPECT_EQ(net.server->HalfOpenCount(), 4u);

  PollUntil({{net.server.get(), &net.serverEvents}}, [&] { return net.server->HalfOpenCount() == 0; }, 2.0);
  EXPECT_EQ(net.server->HalfOpenCount(), 0u);
  EXPECT_EQ(net.server->Stats().handshakesExpired, 4u);
  EXPECT_TRUE(net.serverEvents.empty());  // none of it ever reached the server as a connection
}

TEST(EnetTransportTest, JunkIsScreenedAndTheLinkStaysUp) {
  Loopback net;
  ASSERT_TRUE(net.server);
  Link link(net, net.Address());
  auto& client = link.client;
  const ConnectionId c = link.c;
  const auto& both = link.both;
  ASSERT_TRUE(link.Up(3.0));

  RawUdp attacker("127.0.0.2");
  std::mt19937 rng(3);
  std::vector<uint8_t> junk;
  for (int i = 0; i < 3000; ++i) {
    junk.resize(1 + rng() % 200);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    if (i % 3 == 0) junk[0] = junk[1] = 0;  // names slot 0, the client's, from the wrong address
    attacker.SendTo(net.port, junk);
  }
  const std::vector<uint8_t> hi = {9};
  client->Send(c, Channel::Reliable, hi);
  ASSERT_TRUE(PollUntil(both, [&] { return Count(net.serverEvents, TransportEvent::Type::Received) == 1; }, 3.0));
  EXPECT_GE(net.server->Stats().junkDropped, 2900u);
  EXPECT_EQ(Count(net.serverEvents, TransportEvent::Type::Disconnected), 0u);
}

// A side that stops polling (a killed or hung process sends nothing) is
// dropped by the other within two seconds, as silent; one that says goodbye
// is reported as closed.
TEST(EnetTransportTest, HeartbeatNoticesASilentPeerWithinTwoSeconds) {
  for (const bool serverGoesSilent : {false, true}) {
    SCOPED_TRACE(serverGoesSilent ? "server goes silent" : "client goes silent");
    Loopback net;
    ASSERT_TRUE(net.server);
    Link link(net, net.Address());
    auto& client = link.client;
    auto& clientEvents = link.clientEvents;
    const auto& both = link.both;
    ASSERT_TRUE(link.Up());
    // Alive and quiet for longer than the timeout: heartbeats keep it up.
    PollUntil(both, [] { return false; }, 2.5);
    ASSERT_EQ(Count(net.serverEvents, TransportEvent::Type::Disconnected), 0u);
    ASSERT_EQ(Count(clientEvents, TransportEvent::Type::Disconnected), 0u);

    EnetTransport* survivor = serverGoesSilent ? client.get() : net.server.get();
    std::vector<TransportEvent>& events = serverGoesSilent ? clientEvents : net.serverEvents;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PollUntil({{survivor, &events}},
                          [&] { return Count(events, TransportEvent::Type::Disconnected) == 1; }, 4.0));
    const double noticed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(noticed, 2.0);
    EXPECT_GT(noticed, 1.0);
    EXPECT_EQ(events.back().reason, DisconnectReason::Silent);
  }
}

TEST(EnetTransportTest, AGoodbyeIsReportedAsClosed) {
  Loopback net;
  ASSERT_TRUE(net.server);
  Link link(net, net.Address());
  auto& client = link.client;
  auto& clientEvents = link.clientEvents;
  const ConnectionId c = link.c;
  const auto& both = link.both;
  ASSERT_TRUE(link.Up(3.0));
  client->Disconnect(c);
  ASSERT_TRUE(PollUntil(both, [&] { return Count(net.serverEvents, TransportEvent::Type::Disconnected) == 1; }, 3.0));
  EXPECT_EQ(net.serverEvents.back().reason, DisconnectReason::Closed);
  EXPECT_EQ(Count(clientEvents, TransportEvent::Type::Disconnected), 0u);  // its own close is not reported
}

TEST(EnetTransportTest, NoServerMeansRefusedAfterTheConnectTimeout) {
  // Nobody answers hellos on this port: the client gives up with a reason
  // instead of waiting for ever.
  RawUdp quiet("127.0.0.1");
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(quiet.Fd(), reinterpret_cast<sockaddr*>(&a), &len);
  std::string error;
  auto client = EnetTransport::Client(error);
  std::vector<TransportEvent> events;
  client->Connect("127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
  ASSERT_TRUE(PollUntil({{client.get(), &events}},
                        [&] { return Count(events, TransportEvent::Type::Disconnected) == 1; },
                        EnetTransport::kConnectTimeout + 2.0));
  EXPECT_EQ(events.back().reason, DisconnectReason::Refused);
  EXPECT_TRUE(quiet.Receive(0.0).has_value());  // it did ask
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// One message at a time each way, each waited for: every one arrives, in
// well under the time a tick-paced service would take.
TEST(EnetTransportTest, MessagesOneAtATimeAllArrive) {
  Loopback net;
  ASSERT_TRUE(net.server);
  Link link(net, net.Address());
  auto& client = link.client;
  auto& clientEvents = link.clientEvents;
  const ConnectionId c = link.c;
  const auto& both = link.both;
  ASSERT_TRUE(link.Up(3.0));
  const ConnectionId s = net.serverEvents[0].connection;
  for (uint8_t i = 0; i < 40; ++i) {
    const std::vector<uint8_t> m = {i};
    ASSERT_TRUE(client->Send(c, i % 2 ? Channel::Unreliable : Channel::Reliable, m));
    client->Flush();
    ASSERT_TRUE(PollUntil(both, [&] { return Count(net.serverEvents, TransportEvent::Type::Received) == i + 1u; }, 1.0))
        << "message " << int(i) << " to the server";
    ASSERT_TRUE(net.server->Send(s, i % 2 ? Channel::Reliable : Channel::Unreliable, m));
    net.server->Flush();
    ASSERT_TRUE(PollUntil(both, [&] { return Count(clientEvents, TransportEvent::Type::Received) == i + 1u; }, 1.0))
        << "message " << int(i) << " to the client";
  }
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// A host asking for cookies in a loop gets a bounded number of answers and
// cannot use up the answers another address needs.
TEST(EnetTransportTest, CookieAnswersAreBoundedPerAddress) {
  Loopback net;
  ASSERT_TRUE(net.server);
  RawUdp greedy("127.0.0.2");
  std::vector<uint8_t> hello(32, 0);
  hello[0] = 0xFF, hello[1] = 0xEF, hello[2] = 'S', hello[3] = 'K', hello[4] = 1;
  for (int i = 0; i < 500; ++i) greedy.SendTo(net.port, hello);
  PollUntil({{net.server.get(), &net.serverEvents}}, [&] { return net.server->Stats().junkDropped >= 400; }, 2.0);
  int answers = 0;
  while (greedy.Receive(0.05)) ++answers;
  EXPECT_EQ(answers, 64);
  RawUdp other("127.0.0.3");
  std::thread serve([&] { PollUntil({{net.server.get(), &net.serverEvents}}, [] { return false; }, 0.5); });
  EXPECT_TRUE(other.AskCookie(net.port, 0.4).has_value());
  serve.join();
}

}  // namespace
}  // namespace soccer

#include "net/LossyRelay.h"

namespace soccer {
namespace {

// Over a link with 20 % loss and 0-200 ms of jitter, unreliable packets keep
// their rate (about four in five of 60 a second arrive) and the link stays
// up, though under loss one end may finish its handshake well after the
// other has started counting silence.
TEST(EnetTransportTest, UnreliablePacketsKeepTheirRateUnderLossAndJitter) {
  Loopback net;
  ASSERT_TRUE(net.server);
  nettest::LossyRelay relay(net.port, 0.2, 0.0, 0.2);
  Link link(net, "127.0.0.1:" + std::to_string(relay.Port()));
  auto& clientEvents = link.clientEvents;
  const auto& both = link.both;
  ASSERT_TRUE(link.Up(10.0));
  const ConnectionId s = net.serverEvents[0].connection;
  const std::vector<uint8_t> state(200, 7);
  const std::vector<uint8_t> rpc(40, 3);
  const auto start = std::chrono::steady_clock::now();
  int sent = 0;
  constexpr double kSeconds = 12.0;
  while (true) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t >= kSeconds) break;
    if (t >= sent / 60.0) {
      net.server->Send(s, Channel::Unreliable, state);
      if (sent % 6 == 0) net.server->Send(s, Channel::Reliable, rpc);  // reliable traffic beside it, as in play
      ++sent;
    }
    for (auto& [t, events] : both) {
      t->Poll(*events);
      t->Flush();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  size_t unreliable = 0;
  for (const auto& e : clientEvents) unreliable += e.type == TransportEvent::Type::Received && e.channel == Channel::Unreliable;
  const double perSecond = static_cast<double>(unreliable) / kSeconds;
  std::printf("unreliable: %d sent, %zu received (%.1f a second)\n", sent, unreliable, perSecond);
  EXPECT_GT(perSecond, 60.0 * 0.8 * 0.85);  // the link's own loss, and a margin for a busy machine
  EXPECT_EQ(Count(clientEvents, TransportEvent::Type::Disconnected), 0u);
  EXPECT_EQ(Count(net.serverEvents, TransportEvent::Type::Disconnected), 0u);
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// Past its limit, one address gets no further connection.
TEST(EnetTransportTest, ConnectionsPerAddressAreLimited) {
  EnetServerLimits limits;
  limits.maxPerAddress = 2;
  Loopback net(limits);
  ASSERT_TRUE(net.server);
  std::vector<std::unique_ptr<EnetTransport>> clients;
  std::vector<std::vector<TransportEvent>> events(3);
  std::vector<ConnectionId> ids;
  std::vector<std::pair<EnetTransport*, std::vector<TransportEvent>*>> sides = {{net.server.get(), &net.serverEvents}};
  for (int i = 0; i < 3; ++i) {
    clients.push_back(net.NewClient());
    ids.push_back(clients.back()->Connect(net.Address()));
    sides.emplace_back(clients.back().get(), &events[i]);
  }
  PollUntil(sides, [&] { return false; }, 1.5);
  size_t up = 0;
  for (auto& e : events) up += Count(e, TransportEvent::Type::Connected);
  EXPECT_EQ(up, 2u);
  EXPECT_EQ(Count(net.serverEvents, TransportEvent::Type::Connected), 2u);
}

// The server shows ENet only the start of its peer table and widens it as
// connections come: more connections than the first window all come up and
// carry, closed ones free their slots, and the slots are taken again.
TEST(EnetTransportTest, ManyConnectionsComeUpGoAndComeBack) {
  EnetServerLimits limits;
  limits.maxConnections = 120;
  limits.maxPerAddress = limits.maxHalfOpenPerAddress = limits.maxHalfOpen = 120;
  Loopback net(limits);
  ASSERT_TRUE(net.server);
  constexpr size_t kClients = 80;
  std::vector<std::unique_ptr<EnetTransport>> clients;
  std::vector<std::vector<TransportEvent>> events(kClients);
  const auto connect = [&](size_t i) {
    clients[i] = net.NewClient();
    events[i].clear();
    clients[i]->Connect(net.Address());
  };
  const auto sides = [&] {
    std::vector<std::pair<EnetTransport*, std::vector<TransportEvent>*>> all = {{net.server.get(), &net.serverEvents}};
    for (size_t i = 0; i < kClients; ++i)
      if (clients[i]) all.emplace_back(clients[i].get(), &events[i]);
    return all;
  };
  const auto connectedClients = [&] {
    size_t up = 0;
    for (size_t i = 0; i < kClients; ++i) up += clients[i] && Count(events[i], TransportEvent::Type::Connected) == 1;
    return up;
  };
  // One message from the server to every connection it has; true when each
  // client got it.
  const auto serverReachesAll = [&](const std::vector<uint8_t>& message) {
    for (const auto& e : net.serverEvents)
      if (e.type == TransportEvent::Type::Connected) net.server->Send(e.connection, Channel::Reliable, message);
    return PollUntil(sides(), [&] {
      for (size_t i = 0; i < kClients; ++i) {
        bool got = false;
        for (const auto& e : events[i]) got = got || (e.type == TransportEvent::Type::Received && e.data == message);
        if (clients[i] && !got) return false;
      }
      return true;
    }, 5.0);
  };

  clients.resize(kClients);
  for (size_t i = 0; i < kClients; ++i) connect(i);
  ASSERT_TRUE(PollUntil(sides(), [&] {
    return connectedClients() == kClients && Count(net.serverEvents, TransportEvent::Type::Connected) == kClients;
  }, 10.0)) << connectedClients();
  EXPECT_EQ(net.server->Stats().connectsRefused, 0u);
  EXPECT_TRUE(serverReachesAll({7}));

  // All but the first ten go; the server is told and, after more than a
  // second, narrows its window over the freed slots.
  for (size_t i = 10; i < kClients; ++i) clients[i].reset();
  ASSERT_TRUE(PollUntil(sides(), [&] { return Count(net.serverEvents, TransportEvent::Type::Disconnected) == kClients - 10; }, 5.0));
  PollUntil(sides(), [] { return false; }, 1.5);
  std::vector<ConnectionId> gone;
  for (const auto& e : net.serverEvents)
    if (e.type == TransportEvent::Type::Disconnected) gone.push_back(e.connection);
  std::erase_if(net.serverEvents, [&](const TransportEvent& e) {
    return e.type != TransportEvent::Type::Connected || std::find(gone.begin(), gone.end(), e.connection) != gone.end();
  });
  ASSERT_EQ(net.serverEvents.size(), 10u);

  // They come back: every slot is taken again and everyone is reached,
  // the ten that stayed as well.
  const size_t before = Count(net.serverEvents, TransportEvent::Type::Connected);
  for (size_t i = 10; i < kClients; ++i) connect(i);
  ASSERT_TRUE(PollUntil(sides(), [&] {
    return connectedClients() == kClients &&
           Count(net.serverEvents, TransportEvent::Type::Connected) == before + kClients - 10;
  }, 10.0)) << connectedClients();
  EXPECT_EQ(net.server->Stats().connectsRefused, 0u);
  EXPECT_TRUE(serverReachesAll({8}));
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// A redirect closes the connection to one server and connects to another
// at once: the new connection must not wait for the old one's goodbye.
TEST(EnetTransportTest, AConnectionRightAfterAClosedOneGoesThrough) {
  Loopback first;
  Loopback second;
  ASSERT_TRUE(first.server && second.server);
  Link link(first, first.Address());
  ASSERT_TRUE(link.Up(3.0));
  link.client->Disconnect(link.c);
  const ConnectionId next = link.client->Connect(second.Address());
  ASSERT_NE(next, kNoConnection);
  const bool up = PollUntil({{first.server.get(), &first.serverEvents},
                             {second.server.get(), &second.serverEvents},
                             {link.client.get(), &link.clientEvents}},
                            [&] {
                              if (Count(second.serverEvents, TransportEvent::Type::Connected) != 1) return false;
                              for (const auto& e : link.clientEvents)
                                if (e.type == TransportEvent::Type::Connected && e.connection == next) return true;
                              return false;
                            },
                            3.0);
  EXPECT_TRUE(up) << "the second server was never reached";
}

}  // namespace
}  // namespace soccer
