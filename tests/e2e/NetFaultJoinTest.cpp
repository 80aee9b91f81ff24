#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "FaultRelay.h"
#include "NetNamespace.h"
#include "NetServerProcess.h"
#include "engine/log/Log.h"
#include "net/SessionClient.h"
#include "net/protocol/Limits.h"
#include "net/transport/EnetTransport.h"
#include "server/RoomServer.h"
#include "server/ServerLoop.h"

namespace soccer::e2e {
namespace {

// A handshake that ENet's resends cannot finish: the server's reply to the
// connect reaches the client, which counts itself connected, but nothing it
// sends back gets through until the server has given the half-open slot up
// (after EnetServerLimits::handshakeTimeout). The client must find out and
// connect and join again within its start limit instead of waiting on a
// link the server no longer has. The real room server, transport and
// session over the relay, with nothing else in the way.
struct LostHandshake {
  const char* name;
  bool upOnly;  // the server's goodbye to the slot gets through; else the client hears nothing at all
};

void PrintTo(const LostHandshake& c, std::ostream* os) { *os << c.name; }

class NetFaultJoin : public ::testing::TestWithParam<LostHandshake> {};

TEST_P(NetFaultJoin, AJoinWhoseHandshakeTheServerGaveUpIsRetriedWithinTheStartLimit) {
  NetNamespace serverNet, clientNet;
  if (!serverNet.Ok() || !clientNet.Ok())
    GTEST_SKIP() << "network fault suite skipped: " << (serverNet.Ok() ? clientNet.Error() : serverNet.Error());
  std::string error;
  const uint16_t port = serverNet.Run([] { return FreeUdpPort(); });
  const EnetServerLimits limits;
  auto transport = serverNet.Run([&] { return EnetTransport::Listen("127.0.0.1", port, limits, error); });
  ASSERT_TRUE(transport) << error;
  RoomServer server(*transport);
  server.log().SetEcho(false);
  volatile std::sig_atomic_t stop = 0;
  std::thread serving([&] { ServerLoop(server, *transport).Run(stop); });

  {
    FaultRelay relay(clientNet, serverNet, port, 1);
    // The server's first datagram is the cookie, its second the reply to the connect.
    relay.CutAfterDown(0, 2, limits.handshakeTimeout + 0.5, GetParam().upOnly);
    Log log("client");
    log.SetEcho(false);
    SessionClient client(clientNet.Run([&] { return EnetTransport::Client(error); }), log);
    JoinRequestMsg join;
    join.magic = netlimits::kProtocolMagic;
    join.protocolVersion = netlimits::kProtocolVersion;
    join.region = "eu";
    join.mode = JoinMode::Room;
    join.sessionName = "lost-handshake";
    join.maxPlayers = 4;
    constexpr double kStartLimit = 10.0;
    client.Start("127.0.0.1:" + std::to_string(relay.Port()), join, kStartLimit);
    std::vector<Message> in;
    bool accepted = false;
    while (client.GetPhase() != SessionClient::Phase::Joined && client.GetPhase() != SessionClient::Phase::Closed) {
      client.Poll(in);
      client.Flush();
      for (const Message& m : in) accepted = accepted || std::holds_alternative<JoinAcceptedMsg>(m);
      in.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string said;
    for (const LogEntry& e : log.Entries()) (said += e.text) += "\n";
    EXPECT_EQ(client.GetPhase(), SessionClient::Phase::Joined) << said;
    EXPECT_TRUE(accepted);
    EXPECT_EQ(client.JoinRetries(), 1u) << said;
    client.Leave();
  }
  stop = 1;
  serving.join();
  // The fault took place: the server did give the first handshake up.
  EXPECT_EQ(transport->Stats().handshakesExpired, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cuts, NetFaultJoin,
                         ::testing::Values(LostHandshake{"clientToServer", true}, LostHandshake{"bothWays", false}),
                         [](const ::testing::TestParamInfo<LostHandshake>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soccer::e2e
