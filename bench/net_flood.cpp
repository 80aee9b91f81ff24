// The room server under a junk flood from one host: how much of what is
// offered it takes in (the rest the kernel drops at its socket), what that
// costs it, and whether it still answers a client meanwhile.
//
// Figures, for 3 s of flood at `rate` datagrams a second from 127.0.0.2:
//   taken_per_s    datagrams the server read (offered less the kernel's drops)
//   kernel_drops   datagrams the kernel dropped at the server's socket
//   server_cpu_pct the server process's CPU, in percent of one core
//   answered_pct   status requests (ten a second, from 127.0.0.1) answered

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RoomServerChild.h"
#include "net/protocol/MessageCodec.h"

namespace soccer {
namespace {

// The drops the kernel counts for the UDP socket on 127.0.0.1:port.
uint64_t KernelDrops(uint16_t port) {
  std::ifstream udp("/proc/net/udp");
  char want[32];
  std::snprintf(want, sizeof want, "0100007F:%04X", port);
  std::string line;
  std::getline(udp, line);  // the header
  while (std::getline(udp, line)) {
    std::istringstream f(line);
    std::string slot, local, field;
    f >> slot >> local;
    if (local != want) continue;
    std::vector<std::string> rest;
    while (f >> field) rest.push_back(field);
    return rest.empty() ? 0 : std::stoull(rest.back());
  }
  return 0;
}

void BM_JunkFlood(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  uint16_t port = 0;
  const pid_t child = ForkRoomServer(false, EnetServerLimits{}, 27800, port);
  if (child <= 0 || port == 0) {
    StopRoomServer(child);
    state.SkipWithError("the server did not start");
    return;
  }
  std::string error;
  auto client = EnetTransport::Client(error);
  const ConnectionId c = client->Connect("127.0.0.1:" + std::to_string(port));
  std::vector<TransportEvent> events;
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i) {
    events.clear();
    client->Poll(events);
    for (auto& e : events) up |= e.type == TransportEvent::Type::Connected;
    client->WaitForTraffic(0.01);
  }
  if (!up) {
    StopRoomServer(child);
    state.SkipWithError("the client did not connect");
    return;
  }

  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
  ::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  constexpr int kBatch = 100;
  std::mt19937 rng(1);
  std::vector<std::vector<uint8_t>> junk(kBatch);
  std::vector<iovec> iov(kBatch);
  std::vector<mmsghdr> msgs(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    junk[i].resize(8 + rng() % 100);
    for (auto& b : junk[i]) b = static_cast<uint8_t>(rng());
    if (i % 2) junk[i][0] = 0x80, junk[i][1] = 0;  // names slot 0, a real peer's
    iov[i] = {junk[i].data(), junk[i].size()};
    msgs[i].msg_hdr.msg_name = &to;
    msgs[i].msg_hdr.msg_namelen = sizeof to;
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  const std::vector<uint8_t> ask = MessageCodec::Encode(StatusRequestMsg{});

  uint64_t sent = 0, asked = 0, answered = 0;
  double seconds = 0.0, cpu = 0.0;
  uint64_t drops = 0;
  for (auto _ : state) {
    const uint64_t drops0 = KernelDrops(port);
    const double cpu0 = ProcessCpuSeconds(child);
    const auto start = std::chrono::steady_clock::now();
    auto nextAsk = start;
    constexpr double kSeconds = 3.0;  // bounded: 3 s of flood a run
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kSeconds)) {
      const int n = ::sendmmsg(s, msgs.data(), kBatch, 0);
      if (n > 0) sent += static_cast<uint64_t>(n);
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextAsk) {
        nextAsk += std::chrono::milliseconds(100);
        client->Send(c, Channel::Reliable, ask);
        ++asked;
      }
      events.clear();
      client->Poll(events);
      client->Flush();
      for (auto& e : events)
        if (e.type == TransportEvent::Type::Received)
          if (auto m = MessageCodec::Decode(e.data); m && std::holds_alternative<StatusReplyMsg>(*m)) ++answered;
      std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(sent) / rate));
    }
    // The last answers.
    for (int i = 0; i < 50; ++i) {
      events.clear();
      client->Poll(events);
      for (auto& e : events)
        if (e.type == TransportEvent::Type::Received)
          if (auto m = MessageCodec::Decode(e.data); m && std::holds_alternative<StatusReplyMsg>(*m)) ++answered;
      client->WaitForTraffic(0.01);
    }
    seconds += kSeconds;
    cpu += ProcessCpuSeconds(child) - cpu0;
    drops += KernelDrops(port) - drops0;
  }
  ::close(s);
  state.counters["offered_per_s"] = static_cast<double>(sent) / seconds;
  state.counters["taken_per_s"] = static_cast<double>(sent - std::min(sent, drops)) / seconds;
  state.counters["kernel_drops"] = static_cast<double>(drops);
  state.counters["server_cpu_pct"] = 100.0 * cpu / seconds;
  state.counters["answered_pct"] = asked ? 100.0 * static_cast<double>(answered) / static_cast<double>(asked) : 0.0;
  StopRoomServer(child);
}
BENCHMARK(BM_JunkFlood)->ArgName("rate")->Arg(100000)->Arg(200000)->Arg(400000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
