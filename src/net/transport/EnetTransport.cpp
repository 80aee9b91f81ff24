#include "net/transport/EnetTransport.h"

#include <enet/enet.h>

#include <cstdlib>
#include <mutex>

#include "net/RegionSettings.h"
#include "net/protocol/Limits.h"

namespace soccer {

namespace {

// ENet keeps a little global state of its own (sockets on some systems);
// it is set up once per process and torn down at exit.
bool InitializeEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = enet_initialize() == 0;
    if (ok) std::atexit(enet_deinitialize);
  });
  return ok;
}

constexpr size_t kChannels = 2;

void* ToData(ConnectionId id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
ConnectionId FromData(void* data) { return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(data)); }

void LimitSizes(ENetHost* host) {
  // ENet assembles fragments only up to this; bigger packets are refused
  // before they can take memory.
  host->maximumPacketSize = netlimits::kMaxMessageBytes + 64;
  host->maximumWaitingData = 4 * netlimits::kMaxMessageBytes;
}

}  // namespace

EnetTransport::EnetTransport(ENetHost* host) : host_(host) {}

std::unique_ptr<EnetTransport> EnetTransport::Listen(const std::string& bindAddress, uint16_t port,
                                                     size_t maxConnections, std::string& error) {
  if (!InitializeEnet()) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address;
  if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0 &&
      enet_address_set_host(&address, bindAddress.c_str()) != 0) {
    error = "cannot use bind address \"" + bindAddress + "\"";
    return nullptr;
  }
  address.port = port;
  const size_t peers = std::min<size_t>(maxConnections, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  ENetHost* host = enet_host_create(&address, peers, kChannels, 0, 0);
  if (!host) {
    error = "cannot listen on UDP " + bindAddress + ":" + std::to_string(port) + " (in use?)";
    return nullptr;
  }
  LimitSizes(host);
  // A server reads its socket once a tick: room for a tick's datagrams of many rooms.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
  return std::unique_ptr<EnetTransport>(new EnetTransport(host));
}

std::unique_ptr<EnetTransport> EnetTransport::Client(std::string& error) {
  if (!InitializeEnet()) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  LimitSizes(host);
  return std::unique_ptr<EnetTransport>(new EnetTransport(host));
}

EnetTransport::~EnetTransport() {
  for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
  enet_host_flush(host_);
  enet_host_destroy(host_);
}

ConnectionId EnetTransport::Connect(const std::string& address) {
  std::string host;
  uint16_t port = 0;
  if (!SplitHostPort(address, host, port)) return kNoConnection;
  ENetAddress a;
  if (enet_address_set_host(&a, host.c_str()) != 0) return kNoConnection;
  a.port = port;
  ENetPeer* peer = enet_host_connect(host_, &a, kChannels, 0);
  if (!peer) return kNoConnection;
  const ConnectionId id = nextConnection_++;
  peer->data = ToData(id);
  peers_[id] = peer;
  return id;
}

bool EnetTransport::Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) {
  auto it = peers_.find(connection);
  if (it == peers_.end()) return false;
  const bool reliable = channel == Channel::Reliable;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  if (enet_peer_send(it->second, reliable ? 0 : 1, packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  ++stats_.packetsSent;
  stats_.bytesSent += data.size();
  return true;
}

void EnetTransport::Disconnect(ConnectionId connection) {
  auto it = peers_.find(connection);
  if (it == peers_.end()) return;
  ENetPeer* peer = it->second;
  peer->data = nullptr;  // its disconnect event is not reported
  enet_peer_disconnect_later(peer, 0);
  peers_.erase(it);
}

void EnetTransport::Poll(std::vector<TransportEvent>& events) {
  // A pass of socket work (ENet reads at most 256 datagrams in one), then
  // only the events it queued: calling enet_host_service for each event
  // would send and receive again each time. Another pass while the last one
  // brought events, since more may be waiting in the socket.
  ENetEvent e;
  int handled = 0;
  for (int pass = 0; pass < kMaxPassesPerPoll && handled < kMaxEventsPerPoll; ++pass) {
    int got = enet_host_service(host_, &e, 0);
    if (got <= 0) break;
    for (; got > 0 && handled < kMaxEventsPerPoll; ++handled, got = enet_host_check_events(host_, &e))
      Handle(e, events);
  }
}

void EnetTransport::Handle(ENetEvent& e, std::vector<TransportEvent>& events) {
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      ConnectionId id = FromData(e.peer->data);
      if (id == kNoConnection) {  // a new peer on a server
        id = nextConnection_++;
        e.peer->data = ToData(id);
        peers_[id] = e.peer;
        enet_peer_timeout(e.peer, 32, 3000, 10000);
      }
      events.push_back({TransportEvent::Type::Connected, id, Channel::Reliable, {}});
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      const ConnectionId id = FromData(e.peer->data);
      const bool reliableChannel = e.channelID == 0;
      const bool markedReliable = (e.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
      if (id != kNoConnection && e.channelID < kChannels && reliableChannel == markedReliable) {
        ++stats_.packetsReceived;
        stats_.bytesReceived += e.packet->dataLength;
        events.push_back({TransportEvent::Type::Received, id, reliableChannel ? Channel::Reliable : Channel::Unreliable,
                          std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
      }
      enet_packet_destroy(e.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      const ConnectionId id = FromData(e.peer->data);
      e.peer->data = nullptr;
      if (id != kNoConnection && peers_.erase(id))
        events.push_back({TransportEvent::Type::Disconnected, id, Channel::Reliable, {}});
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void EnetTransport::Flush() { enet_host_flush(host_); }

void EnetTransport::WaitForTraffic(double seconds) {
  if (seconds <= 0.0) return;
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
  enet_socket_wait(host_->socket, &condition, static_cast<enet_uint32>(seconds * 1000.0));
}

double EnetTransport::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

TransportStats EnetTransport::Stats() const {
  TransportStats s = stats_;
  s.wireBytesSent = host_->totalSentData;
  s.wireBytesReceived = host_->totalReceivedData;
  return s;
}

}  // namespace soccer
