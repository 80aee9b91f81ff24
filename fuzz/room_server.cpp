// libFuzzer target: the room server fed with what three clients send. Two
// of them join one room properly first, so the fuzzer's messages reach the
// session logic (spawns, authority, RPCs, state) and not only the door.
//
// Input: records of [u8 client][u8 flags][u16 length][bytes]. Flags bit 0:
// the unreliable channel; bit 1: the next record goes in the same step (a
// client sends several messages in one tick), else the network and the
// server step once after this record.
//
// Every step costs a server tick, so the harness takes as few as it can:
// the joins are queued before the connections are up (the transport sends
// them once accepted), and the end needs only enough steps for the last
// messages, their answers and their acknowledgements to arrive.
//
// Nothing outlives an input but the encoded join (constant bytes): the
// network, its clock, the server and the clients are made afresh each time,
// so an input found here plays the same when run alone. What a fresh start
// costs is mostly the server's own (a peer and its state link per join).
// With SOCCER_FUZZ_DIGEST set, each input prints a digest of everything the
// clients received and of the server's counters and status; scripts/fuzz.sh
// runs inputs in two orders and compares them, which fails if any state
// leaked from one input into the next.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"
#include "net/transport/MemoryNetwork.h"
#include "net/transport/MemoryTransport.h"
#include "server/RoomServer.h"

namespace {

soccer::JoinRequestMsg Join() {
  soccer::JoinRequestMsg j;
  j.magic = soccer::netlimits::kProtocolMagic;
  j.protocolVersion = soccer::netlimits::kProtocolVersion;
  j.region = "asia";
  j.appVersion = "1";
  j.mode = soccer::JoinMode::Room;
  j.sessionName = "fuzz";
  j.maxPlayers = 8;
  j.sceneObjects = {{1, soccer::objectflags::kMasterClientObject, {{7}}},
                    {2, soccer::objectflags::kAllowStateAuthorityOverride, {{1, 11}}}};
  return j;
}

// FNV-1a, enough to tell two runs apart.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  soccer::MemoryNetwork network(1);
  auto serverTransport = network.CreateServer("server");
  soccer::RoomServer server(*serverTransport);
  server.log().SetEcho(false);
  std::vector<std::unique_ptr<soccer::MemoryTransport>> clients;
  std::vector<soccer::ConnectionId> connections;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(network.CreateClient());
    connections.push_back(clients.back()->Connect("server"));
  }
  static const bool digesting = std::getenv("SOCCER_FUZZ_DIGEST") != nullptr;
  Digest digest;
  std::vector<soccer::TransportEvent> drained;
  const auto step = [&] {
    network.Advance(1.0 / 60.0);
    server.Update();
    for (size_t i = 0; i < clients.size(); ++i) {
      drained.clear();
      clients[i]->Poll(drained);
      if (digesting)
        for (const soccer::TransportEvent& e : drained) {
          digest.Add(i);
          digest.Add(static_cast<uint64_t>(e.type));
          digest.Add(e.data);
        }
    }
  };
  static const std::vector<uint8_t> join = soccer::MessageCodec::Encode(Join());
  for (int i = 0; i < 2; ++i) clients[i]->Send(connections[i], soccer::Channel::Reliable, join);
  step();  // connects and accepts; the clients send their joins
  step();  // the server takes them in
  // Without the room the fuzzer would only ever knock at the door.
  if (server.SessionCount() != 1) std::abort();

  size_t pos = 0;
  bool unstepped = false;
  while (pos + 4 <= size) {
    const size_t client = data[pos] % clients.size();
    const uint8_t flags = data[pos + 1];
    const auto channel = (flags & 1) ? soccer::Channel::Unreliable : soccer::Channel::Reliable;
    const size_t length = std::min<size_t>(data[pos + 2] | (data[pos + 3] << 8), size - pos - 4);
    clients[client]->Send(connections[client], channel, std::span<const uint8_t>(data + pos + 4, length));
    pos += 4 + length;
    unstepped = flags & 2;
    if (!unstepped) step();
  }
  if (unstepped) step();
  step();  // answers reach the clients, their acknowledgements the server
  step();

  // What the server reports must still make sense.
  const soccer::StatusReplyMsg status = server.Status();
  for (const auto& region : status.regions)
    for (const auto& s : region.sessions)
      if (s.players == 0 || s.players > s.capacity) std::abort();
  const std::vector<uint8_t> encoded = soccer::MessageCodec::Encode(status);
  if (!soccer::MessageCodec::Decode(encoded)) std::abort();
  if (digesting) {
    const soccer::RoomServerStats& st = server.Stats();
    for (uint64_t v : {st.messages, st.malformed, st.rateLimited, st.refused, st.closedForAbuse, st.ticks,
                       static_cast<uint64_t>(server.ConnectionCount())})
      digest.Add(v);
    digest.Add(encoded);
    std::printf("digest %016llx\n", static_cast<unsigned long long>(digest.h));
    std::fflush(stdout);
  }
  return 0;
}
