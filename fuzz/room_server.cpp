// libFuzzer target: the room server fed with what three clients send. Two
// of them join one room properly first, so the fuzzer's messages reach the
// session logic (spawns, authority, RPCs, state) and not only the door.
//
// Input: records of [u8 client][u8 channel][u16 length][bytes]; the network
// and the server step once after every record.

#include <cstdint>
#include <cstdlib>
#include <memory>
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
  const auto step = [&] {
    network.Advance(1.0 / 60.0);
    server.Update();
    std::vector<soccer::TransportEvent> drained;
    for (auto& c : clients) c->Poll(drained);
  };
  step();
  step();
  const std::vector<uint8_t> join = soccer::MessageCodec::Encode(Join());
  for (int i = 0; i < 2; ++i) clients[i]->Send(connections[i], soccer::Channel::Reliable, join);
  step();
  step();

  size_t pos = 0;
  while (pos + 4 <= size) {
    const size_t client = data[pos] % clients.size();
    const auto channel = (data[pos + 1] & 1) ? soccer::Channel::Unreliable : soccer::Channel::Reliable;
    const size_t length = std::min<size_t>(data[pos + 2] | (data[pos + 3] << 8), size - pos - 4);
    clients[client]->Send(connections[client], channel, std::span<const uint8_t>(data + pos + 4, length));
    pos += 4 + length;
    step();
  }
  for (int i = 0; i < 10; ++i) step();

  // What the server reports must still make sense.
  const soccer::StatusReplyMsg status = server.Status();
  for (const auto& region : status.regions)
    for (const auto& s : region.sessions)
      if (s.players == 0 || s.players > s.capacity) std::abort();
  if (!soccer::MessageCodec::Decode(soccer::MessageCodec::Encode(status))) std::abort();
  return 0;
}
