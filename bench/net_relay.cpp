// How long the room server holds a message it forwards: one player's RPC to
// the others, through the real server over ENet on loopback, against the
// same packet sent straight from one ENet host to another.
//
// Figures (milliseconds, one way):
//   p50_ms, p99_ms        through the server
//   direct_p50_ms, direct_p99_ms   host to host, no server
//   added_p99_ms          p99 through the server less the direct p99
// tick_loop:1 runs the server as it ran before it forwarded as packets
// arrive (one Update a tick), for the figure before.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "RoomServerChild.h"
#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"
#include "net/transport/EnetTransport.h"
#include "server/RoomServer.h"

namespace soccer {
namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Side {
  std::unique_ptr<EnetTransport> transport;
  ConnectionId connection = kNoConnection;
  std::vector<TransportEvent> events;
};

// Polls both until `done` or two seconds pass.
template <typename F>
bool PumpUntil(Side& a, Side& b, F done) {
  const double end = Seconds() + 5.0;
  while (Seconds() < end) {
    for (Side* s : {&a, &b}) {
      s->events.clear();
      s->transport->Poll(s->events);
      s->transport->Flush();
      if (done(*s)) return true;
    }
    b.transport->WaitForTraffic(0.0005);
  }
  return false;
}

JoinRequestMsg Join() {
  JoinRequestMsg j;
  j.magic = netlimits::kProtocolMagic;
  j.protocolVersion = netlimits::kProtocolVersion;
  j.region = "eu";
  j.appVersion = "bench";
  j.scene = 1;
  j.mode = JoinMode::Room;
  j.sessionName = "relay";
  j.maxPlayers = 2;
  SceneObjectDecl d;
  d.id = 1;
  d.layout.blockWords = {1};
  j.sceneObjects.push_back(d);
  return j;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One-way times of `samples` packets from a to b, one every 2 ms. `wrap`
// makes the payload, `isProbe` tells it from other traffic.
template <typename Wrap, typename Is>
std::vector<double> Measure(Side& a, Side& b, int samples, Wrap wrap, Is isProbe) {
  std::vector<double> out;
  for (int i = 0; i < samples; ++i) {
    const double sent = Seconds();
    a.transport->Send(a.connection, Channel::Reliable, wrap(sent));
    a.transport->Flush();
    bool got = false;
    const double end = sent + 1.0;
    while (!got && Seconds() < end) {
      b.transport->WaitForTraffic(0.001);
      b.events.clear();
      b.transport->Poll(b.events);
      for (auto& e : b.events)
        if (e.type == TransportEvent::Type::Received && isProbe(e.data)) {
          got = true;
          out.push_back((Seconds() - sent) * 1000.0);
        }
      a.events.clear();
      a.transport->Poll(a.events);  // acknowledgements
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return out;
}

std::vector<uint8_t> Stamp(double t) {
  std::vector<uint8_t> v(8);
  std::memcpy(v.data(), &t, 8);
  return v;
}

void BM_RelayLatency(benchmark::State& state) {
  const bool tickLoop = state.range(0) != 0;
  uint16_t port = 0;
  const pid_t child = ForkRoomServer(tickLoop, EnetServerLimits{}, 27700, port);
  if (child <= 0 || port == 0) {
    StopRoomServer(child);
    state.SkipWithError("the server did not start");
    return;
  }
  std::string error;
  Side a{EnetTransport::Client(error)}, b{EnetTransport::Client(error)};
  const std::string address = "127.0.0.1:" + std::to_string(port);
  a.connection = a.transport->Connect(address);
  b.connection = b.transport->Connect(address);
  int joined = 0;
  const auto onEvent = [&](Side& s) {
    for (auto& e : s.events) {
      if (e.type == TransportEvent::Type::Connected)
        s.transport->Send(s.connection, Channel::Reliable, MessageCodec::Encode(Join()));
      if (e.type == TransportEvent::Type::Received)
        if (auto m = MessageCodec::Decode(e.data); m && std::holds_alternative<JoinAcceptedMsg>(*m)) ++joined;
    }
    return joined == 2;
  };
  if (!PumpUntil(a, b, onEvent)) {
    state.SkipWithError("the clients did not join");
    StopRoomServer(child);
    return;
  }
  std::vector<double> relayed, straight;
  for (auto _ : state) {
    relayed = Measure(a, b, 1000, [](double t) {
      RpcMsg rpc;
      rpc.object = 1;
      rpc.args = Stamp(t);
      return MessageCodec::Encode(rpc);
    }, [](const std::vector<uint8_t>& d) {
      auto m = MessageCodec::Decode(d);
      return m && std::holds_alternative<RpcMsg>(*m);
    });
  }
  // Direct: a client and a listener of our own, no server between. Set up
  // only now: a link left unpolled while the other measure ran would have
  // been dropped as silent.
  Side listener{EnetTransport::Listen("127.0.0.1", static_cast<uint16_t>(port + 200), EnetServerLimits{}, error)};
  Side direct{EnetTransport::Client(error)};
  if (listener.transport) {
    direct.connection = direct.transport->Connect("127.0.0.1:" + std::to_string(port + 200));
    const bool up = PumpUntil(direct, listener, [&](Side& s) {
      for (auto& e : s.events)
        if (e.type == TransportEvent::Type::Connected && &s == &direct) return true;
      return false;
    });
    if (!up) listener.transport.reset();
  }
  if (listener.transport) straight = Measure(direct, listener, 1000, Stamp, [](const std::vector<uint8_t>& d) {
    return d.size() == 8;
  });
  state.counters["p50_ms"] = Percentile(relayed, 0.5);
  state.counters["p99_ms"] = Percentile(relayed, 0.99);
  state.counters["direct_p50_ms"] = Percentile(straight, 0.5);
  state.counters["direct_p99_ms"] = Percentile(straight, 0.99);
  state.counters["added_p99_ms"] = Percentile(relayed, 0.99) - Percentile(straight, 0.99);
  state.counters["delivered"] = static_cast<double>(relayed.size());
  StopRoomServer(child);
}
BENCHMARK(BM_RelayLatency)->ArgName("tick_loop")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
