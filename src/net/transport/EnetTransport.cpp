#include "net/transport/EnetTransport.h"

#include <enet/enet.h>
#include <poll.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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
    ok = enet_initialize() == 0 && sodium_init() >= 0;
    if (ok) std::atexit(enet_deinitialize);
  });
  return ok;
}

constexpr size_t kChannels = 3;
constexpr uint8_t kHeartbeatChannel = 2;
// The disconnect data of a goodbye, so the other side can tell it from a
// timeout (ENet reports those with 0).
constexpr enet_uint32 kGoodbye = 0x5343u;
// Most peers a server host has: below ENet's largest peer id, so the first
// two bytes of our own datagrams (a peer id of 0xFEF) never name a slot.
constexpr size_t kMaxPeerSlots = 4000;
// ENet reads at most this many datagrams in one pass.
constexpr int kEnetDatagramsPerPass = 256;
// ENet walks its whole peer table on every service and flush, so a server
// shows it only the slots in use (and a few): the table is allocated for the
// connection limit, the window grows when a connect finds no free slot in
// it and shrinks over free slots at its end.
constexpr size_t kMinPeerWindow = 32;
constexpr double kPeerWindowShrinkInterval = 1.0;

// Our own datagrams, outside ENet: a client's hello and the server's cookie.
// A hello is larger than the answer, so a forged source gains no amplification.
constexpr uint8_t kMagic[4] = {0xFF, 0xEF, 'S', 'K'};
constexpr uint8_t kHello = 1;
constexpr uint8_t kCookie = 2;
constexpr size_t kHelloSize = 32;
constexpr size_t kCookieSize = 12;
// Cookie answers one address gets a second, and how many addresses are
// counted (past that, only the overall budget applies).
constexpr uint32_t kCookiesPerAddressPerSecond = 64;
constexpr size_t kMaxCookieAddresses = 8192;
// A cookie is good in the bucket it was made in and the next one.
constexpr double kCookieBucketSeconds = 8.0;

void* ToData(ConnectionId id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
ConnectionId FromData(void* data) { return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(data)); }

void LimitSizes(ENetHost* host) {
  // ENet assembles fragments only up to this; bigger packets are refused
  // before they can take memory.
  host->maximumPacketSize = netlimits::kMaxMessageBytes + 64;
  host->maximumWaitingData = 4 * netlimits::kMaxMessageBytes;
}

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void SendRaw(ENetHost* host, uint32_t toHost, uint16_t toPort, const uint8_t* data, size_t size) {
  ENetAddress to;
  to.host = toHost;
  to.port = toPort;
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = size;
  enet_socket_send(host->socket, &to, &buffer, 1);
}

// The transport whose host ENet is servicing on this thread: ENet's
// intercept callback carries no pointer of its own. Set only for the length
// of one enet_host_service call.
thread_local EnetTransport* tServicing = nullptr;

struct ServicingScope {
  explicit ServicingScope(EnetTransport* t) : previous(tServicing) { tServicing = t; }
  ~ServicingScope() { tServicing = previous; }
  EnetTransport* previous;
};

}  // namespace

EnetTransport::EnetTransport(ENetHost* host, bool server, const EnetServerLimits& limits)
    : host_(host), server_(server), limits_(limits) {
  host_->intercept = &EnetTransport::Intercept;
  allocatedPeers_ = host_->peerCount;
  heardAt_.assign(host_->peerCount, 0.0);
  if (server_) {
    randombytes_buf(cookieKey_.data(), cookieKey_.size());
    halfOpenSince_.assign(host_->peerCount, 0.0);
    host_->duplicatePeers = std::max<size_t>(1, limits_.maxPerAddress);
    cookieTokens_ = limits_.cookieRepliesPerSecond;
    host_->peerCount = std::min(allocatedPeers_, kMinPeerWindow);
  }
}

std::unique_ptr<EnetTransport> EnetTransport::Listen(const std::string& bindAddress, uint16_t port,
                                                     const EnetServerLimits& limits, std::string& error) {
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
  const size_t peers = std::clamp<size_t>(limits.maxConnections, 1, kMaxPeerSlots);
  ENetHost* host = enet_host_create(&address, peers, kChannels, 0, 0);
  if (!host) {
    error = "cannot listen on UDP " + bindAddress + ":" + std::to_string(port) + " (in use?)";
    return nullptr;
  }
  LimitSizes(host);
  // Room for a burst of datagrams of many rooms (and of a flood) between two
  // reads; the kernel caps it at net.core.rmem_max.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
  return std::unique_ptr<EnetTransport>(new EnetTransport(host, true, limits));
}

std::unique_ptr<EnetTransport> EnetTransport::Client(std::string& error) {
  if (!InitializeEnet()) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  // Two slots, though it talks to one server at a time: a connection made
  // right after another is closed (a redirect to another server) needs a
  // free slot while the old one still says goodbye.
  ENetHost* host = enet_host_create(nullptr, 2, kChannels, 0, 0);
  if (!host) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  LimitSizes(host);
  return std::unique_ptr<EnetTransport>(new EnetTransport(host, false, EnetServerLimits{}));
}

EnetTransport::~EnetTransport() {
  for (auto& [id, link] : peers_) enet_peer_disconnect_now(link.peer, kGoodbye);
  enet_host_flush(host_);
  host_->peerCount = allocatedPeers_;  // ENet frees the table it allocated
  enet_host_destroy(host_);
}

ConnectionId EnetTransport::Connect(const std::string& address) {
  if (server_) return kNoConnection;
  std::string host;
  uint16_t port = 0;
  if (!SplitHostPort(address, host, port)) return kNoConnection;
  ENetAddress a;
  if (enet_address_set_host(&a, host.c_str()) != 0) return kNoConnection;
  if (!peers_.empty() || !pending_.empty()) return kNoConnection;  // one server at a time
  const ConnectionId id = nextConnection_++;
  const double now = Now();
  Pending& p = pending_[id];
  p.host = a.host;
  p.port = port;
  p.started = now;
  p.nextHello = now + kHelloInterval;
  SendHello(p);
  return id;
}

void EnetTransport::SendHello(const Pending& pending) {
  uint8_t hello[kHelloSize] = {};
  std::memcpy(hello, kMagic, sizeof kMagic);
  hello[4] = kHello;
  SendRaw(host_, pending.host, pending.port, hello, sizeof hello);
}

bool EnetTransport::Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) {
  auto it = peers_.find(connection);
  if (it == peers_.end() || !it->second.connected) return false;
  const bool reliable = channel == Channel::Reliable;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  if (enet_peer_send(it->second.peer, reliable ? 0 : 1, packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  it->second.lastSent = now_;
  ++stats_.packetsSent;
  stats_.bytesSent += data.size();
  return true;
}

void EnetTransport::Disconnect(ConnectionId connection) {
  pending_.erase(connection);
  auto it = peers_.find(connection);
  if (it == peers_.end()) return;
  ENetPeer* peer = it->second.peer;
  peer->data = nullptr;  // its disconnect event is not reported
  enet_peer_disconnect_later(peer, kGoodbye);
  peers_.erase(it);
}

void EnetTransport::Poll(std::vector<TransportEvent>& events) {
  ServicingScope scope(this);
  now_ = Now();
  if (!server_) ServiceConnecting(events);
  // Read until the socket is empty or the time is up. A pass of socket work
  // reads at most 256 datagrams and stops early at a connect or disconnect;
  // the events it queued are taken without another pass, since each pass
  // also sends.
  const double deadline = now_ + kPollBudget;
  int handled = 0;
  ENetEvent e;
  while (handled < kMaxEventsPerPoll) {
    datagramsThisPass_ = 0;
    linkEventThisPass_ = false;
    int got = enet_host_service(host_, &e, 0);
    for (; got > 0 && handled < kMaxEventsPerPoll; ++handled, got = enet_host_check_events(host_, &e))
      Handle(e, events);
    // A pass that read fewer than its most and was not cut short by a
    // connect, disconnect or timeout emptied the socket: another would only
    // walk the peers twice more to find nothing.
    const bool more = linkEventThisPass_ || datagramsThisPass_ >= kEnetDatagramsPerPass;
    if (!more || Now() >= deadline) break;
  }
  if (server_) {
    SweepHandshakes();
    ShrinkPeerWindow();
  }
  KeepLinks(events);
}

// Before ENet takes an admitted connect: a free slot within the window.
void EnetTransport::OpenPeerSlot() {
  for (size_t i = 0; i < host_->peerCount; ++i)
    if (host_->peers[i].state == ENET_PEER_STATE_DISCONNECTED) return;
  host_->peerCount = std::min(allocatedPeers_, std::max(host_->peerCount * 2, host_->peerCount + 1));
}

// ENet takes the lowest free slot, so links gather at the start of the
// table; free slots past the last one in use leave the window.
void EnetTransport::ShrinkPeerWindow() {
  if (now_ - lastShrink_ < kPeerWindowShrinkInterval) return;
  lastShrink_ = now_;
  size_t window = host_->peerCount;
  while (window > kMinPeerWindow && host_->peers[window - 1].state == ENET_PEER_STATE_DISCONNECTED) --window;
  // Half the free tail stays, so a server whose players come and go does
  // not grow and shrink the window every second.
  host_->peerCount = std::min(host_->peerCount, window + (host_->peerCount - window) / 2);
}

void EnetTransport::ServiceConnecting(std::vector<TransportEvent>& events) {
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& p = it->second;
    if (now_ - p.started > kConnectTimeout) {
      events.push_back({TransportEvent::Type::Disconnected, it->first, Channel::Reliable, {}, DisconnectReason::Refused});
      it = pending_.erase(it);
      continue;
    }
    if (now_ >= p.nextHello) {
      p.nextHello = now_ + kHelloInterval;
      SendHello(p);
    }
    ++it;
  }
}

int EnetTransport::Intercept(ENetHost* /*host*/, ENetEvent* /*event*/) {
  return tServicing ? tServicing->Screen() : 0;
}

// Every datagram comes here before ENet parses it: 1 drops it, 0 hands it on.
int EnetTransport::Screen() {
  ++datagramsThisPass_;
  const uint8_t* d = host_->receivedData;
  const size_t n = host_->receivedDataLength;
  if (n >= sizeof kMagic && std::memcmp(d, kMagic, sizeof kMagic) == 0) {
    HandleOwnDatagram(d, n);
    return 1;
  }
  if (n < 2) {
    ++stats_.junkDropped;
    return 1;
  }
  const uint16_t peerId = static_cast<uint16_t>(((d[0] << 8) | d[1]) & 0x0FFF);
  if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID) {  // a connect: servers only, with a cookie
    if (server_ && AdmitConnect(d, n)) {
      OpenPeerSlot();
      return 0;
    }
    ++stats_.junkDropped;
    return 1;
  }
  if (peerId >= host_->peerCount) {
    ++stats_.junkDropped;
    return 1;
  }
  const ENetPeer& peer = host_->peers[peerId];
  if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.address.host != host_->receivedAddress.host ||
      peer.address.port != host_->receivedAddress.port) {
    ++stats_.junkDropped;
    return 1;
  }
  // Any datagram of the peer's counts as hearing from it: acknowledgements
  // and resent handshake packets too, so a link whose other end is still
  // finishing its handshake under loss is not taken for silent.
  heardAt_[peerId] = now_;
  return 0;
}

void EnetTransport::HandleOwnDatagram(const uint8_t* d, size_t n) {
  const ENetAddress& from = host_->receivedAddress;
  if (server_) {
    if (n != kHelloSize || d[4] != kHello) {
      ++stats_.junkDropped;
      return;
    }
    // A bounded number of answers a second from one address, so one host
    // cannot use up the answers for everyone, and in all, whoever asks.
    if (now_ - cookieWindowStart_ >= 1.0) {
      cookieWindowStart_ = now_;
      cookiesByAddress_.clear();
    }
    auto asked = cookiesByAddress_.find(from.host);
    if (asked == cookiesByAddress_.end() && cookiesByAddress_.size() < kMaxCookieAddresses)
      asked = cookiesByAddress_.emplace(from.host, 0).first;
    if (asked != cookiesByAddress_.end() && ++asked->second > kCookiesPerAddressPerSecond) {
      ++stats_.junkDropped;
      return;
    }
    cookieTokens_ = std::min(limits_.cookieRepliesPerSecond,
                             cookieTokens_ + (now_ - cookieTokensAt_) * limits_.cookieRepliesPerSecond);
    cookieTokensAt_ = now_;
    if (cookieTokens_ < 1.0) {
      ++stats_.junkDropped;
      return;
    }
    cookieTokens_ -= 1.0;
    uint8_t reply[kCookieSize] = {};
    std::memcpy(reply, kMagic, sizeof kMagic);
    reply[4] = kCookie;
    const auto bucket = static_cast<uint64_t>(now_ / kCookieBucketSeconds);
    WriteU32(reply + 8, CookieFor(from.host, from.port, bucket));
    SendRaw(host_, from.host, from.port, reply, sizeof reply);
    ++stats_.cookiesSent;
    return;
  }
  if (n != kCookieSize || d[4] != kCookie) {
    ++stats_.junkDropped;
    return;
  }
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->second.host != from.host || it->second.port != from.port) continue;
    ENetAddress to = from;
    ENetPeer* peer = enet_host_connect(host_, &to, kChannels, ReadU32(d + 8));
    if (peer) {
      peer->data = ToData(it->first);
      enet_peer_timeout(peer, 32, 3000, static_cast<enet_uint32>(kConnectTimeout * 1000.0));
      Link& link = peers_[it->first];
      link.peer = peer;
      link.lastHeard = now_;
      link.lastSent = now_;
    }
    pending_.erase(it);  // without a peer the next Poll has nothing left to wait for
    return;
  }
  ++stats_.junkDropped;  // not a server we are connecting to
}

uint32_t EnetTransport::CookieFor(uint32_t host, uint16_t port, uint64_t bucket) const {
  uint8_t in[14];
  std::memcpy(in, &host, 4);
  std::memcpy(in + 4, &port, 2);
  for (int i = 0; i < 8; ++i) in[6 + i] = static_cast<uint8_t>(bucket >> (8 * i));
  uint8_t out[crypto_shorthash_BYTES];
  crypto_shorthash(out, in, sizeof in, cookieKey_.data());
  return ReadU32(out);
}

// A connect packet is exactly ENet's header and one connect command; its
// user data must be the cookie for the address it came from.
bool EnetTransport::AdmitConnect(const uint8_t* d, size_t n) {
  const uint16_t flags = static_cast<uint16_t>((d[0] << 8) & ENET_PROTOCOL_HEADER_FLAG_MASK);
  const size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
  if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) || n != header + sizeof(ENetProtocolConnect) ||
      (d[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
    ++stats_.connectsRefused;
    return false;
  }
  const uint32_t cookie = ReadU32(d + header + offsetof(ENetProtocolConnect, data));
  const ENetAddress& from = host_->receivedAddress;
  const auto bucket = static_cast<uint64_t>(now_ / kCookieBucketSeconds);
  if (cookie != CookieFor(from.host, from.port, bucket) &&
      (bucket == 0 || cookie != CookieFor(from.host, from.port, bucket - 1))) {
    ++stats_.connectsRefused;
    return false;
  }
  // Counted here until the next sweep counts the slot itself (a repeated
  // connect counts twice for that short while, which errs on the safe side).
  uint32_t& fromAddress = halfOpenByAddress_[from.host];
  if (fromAddress >= limits_.maxHalfOpenPerAddress || halfOpenTotal_ >= limits_.maxHalfOpen) {
    ++stats_.connectsRefused;
    return false;
  }
  ++fromAddress;
  ++halfOpenTotal_;
  return true;
}

namespace {
// ENet doubles a reliable command's resend delay at each try and never
// lowers it, so after an outage of a second a command waits seconds for its
// next try (holding up every RPC behind it on the ordered channel), and ENet
// gives the link up when two more of its tries are lost: its give-up test
// runs from the first unanswered try, not from the last word heard. A game
// wants the next try soon, so the delay is held to a couple of round trips;
// a link that is really gone falls to the silence limit first.
void CapResendDelays(ENetPeer& peer) {
  constexpr enet_uint32 kFloorMs = 100, kCeilingMs = 400;
  const enet_uint32 cap =
      std::clamp<enet_uint32>(2 * (peer.roundTripTime + 4 * peer.roundTripTimeVariance), kFloorMs, kCeilingMs);
  for (ENetListIterator c = enet_list_begin(&peer.sentReliableCommands); c != enet_list_end(&peer.sentReliableCommands);
       c = enet_list_next(c)) {
    auto& command = *reinterpret_cast<ENetOutgoingCommand*>(c);  // the list node is its first member
    command.roundTripTimeout = std::min(command.roundTripTimeout, cap);
  }
}
}  // namespace

// Frees slots whose handshake has run too long (ENet would keep them for its
// full timeout) and recounts the handshakes under way. The table is walked
// at most every 20 ms, and only while handshakes may be under way.
void EnetTransport::SweepHandshakes() {
  if (halfOpenTotal_ == 0 || now_ - lastSweep_ < 0.02) return;
  lastSweep_ = now_;
  halfOpenByAddress_.clear();
  halfOpenTotal_ = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer& peer = host_->peers[i];
    if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      halfOpenSince_[i] = 0.0;
      continue;
    }
    if (halfOpenSince_[i] == 0.0) {
      halfOpenSince_[i] = now_;
    } else if (now_ - halfOpenSince_[i] > limits_.handshakeTimeout) {
      halfOpenSince_[i] = 0.0;
      // The client may already count itself connected (our reply reached it,
      // its acknowledgements did not reach us): one goodbye datagram, to the
      // address the cookie proved, tells it to connect again rather than
      // talk to a slot that is gone.
      enet_peer_disconnect_now(&peer, 0);
      ++stats_.handshakesExpired;
      continue;
    }
    CapResendDelays(peer);  // its handshake reply, sent on ENet's first guess of the round trip
    ++halfOpenByAddress_[peer.address.host];
    ++halfOpenTotal_;
  }
}


// Heartbeats out on quiet links, resend delays held down, and links gone
// quiet dropped. Walked at most every 20 ms.
void EnetTransport::KeepLinks(std::vector<TransportEvent>& events) {
  if (now_ - lastKeep_ < 0.02) return;
  lastKeep_ = now_;
  static constexpr uint8_t kBeat = 0;
  for (auto it = peers_.begin(); it != peers_.end();) {
    Link& link = it->second;
    const double heard = std::max(link.lastHeard, heardAt_[static_cast<size_t>(link.peer - host_->peers)]);
    // A handshake under loss may need ENet's resends, so it has longer. A
    // client counts it done when the server's first packet comes: ENet
    // connects the client as soon as the server's reply arrives, and the
    // server sends nothing but resends of that reply until the client's
    // acknowledgement of it gets through. Those resends come every few
    // hundred milliseconds, so a client that counts itself connected and
    // hears nothing at all for kHandshakeSilence takes its slot on the
    // server as given up (the server's goodbye for it lost as well) and
    // reports the link gone, so that its caller can connect again within
    // its own limit instead of waiting out kConnectTimeout.
    const bool established = link.connected && (server_ || link.heardFromPeer);
    const double limit = established ? kSilenceTimeout : link.connected ? kHandshakeSilence : kConnectTimeout;
    if (now_ - heard > limit) {
      link.peer->data = nullptr;
      enet_peer_disconnect_now(link.peer, kGoodbye);
      events.push_back({TransportEvent::Type::Disconnected, it->first, Channel::Reliable, {},
                        link.connected ? DisconnectReason::Silent : DisconnectReason::Refused});
      it = peers_.erase(it);
      continue;
    }
    CapResendDelays(*link.peer);
    if (link.connected && now_ - link.lastSent >= kHeartbeatInterval) {
      if (ENetPacket* beat = enet_packet_create(&kBeat, 1, ENET_PACKET_FLAG_UNSEQUENCED)) {
        if (enet_peer_send(link.peer, kHeartbeatChannel, beat) < 0) enet_packet_destroy(beat);
      }
      link.lastSent = now_;
    }
    ++it;
  }
}

void EnetTransport::Handle(ENetEvent& e, std::vector<TransportEvent>& events) {
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      linkEventThisPass_ = true;
      ConnectionId id = FromData(e.peer->data);
      if (id == kNoConnection) {  // a new peer on a server
        if (!server_) {
          enet_peer_reset(e.peer);
          break;
        }
        id = nextConnection_++;
        e.peer->data = ToData(id);
      }
      Link& link = peers_[id];
      link.peer = e.peer;
      link.connected = true;
      link.lastHeard = now_;
      link.lastSent = now_;
      enet_peer_timeout(e.peer, 32, 3000, 10000);
      enet_peer_ping_interval(e.peer, 250);
      // Never thin out unreliable packets: state keeps its rate under loss
      // (ENet's default lowers it when round trips grow).
      enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
      events.push_back({TransportEvent::Type::Connected, id, Channel::Reliable, {}});
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      const ConnectionId id = FromData(e.peer->data);
      auto it = id == kNoConnection ? peers_.end() : peers_.find(id);
      if (it != peers_.end()) {
        it->second.lastHeard = now_;
        it->second.heardFromPeer = true;
        const bool reliableChannel = e.channelID == 0;
        const bool markedReliable = (e.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        if (e.channelID < kHeartbeatChannel && reliableChannel == markedReliable) {
          ++stats_.packetsReceived;
          stats_.bytesReceived += e.packet->dataLength;
          events.push_back({TransportEvent::Type::Received, id,
                            reliableChannel ? Channel::Reliable : Channel::Unreliable,
                            std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
        }
      }
      enet_packet_destroy(e.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      linkEventThisPass_ = true;
      const ConnectionId id = FromData(e.peer->data);
      e.peer->data = nullptr;
      auto it = id == kNoConnection ? peers_.end() : peers_.find(id);
      if (it != peers_.end()) {
        const DisconnectReason reason = !it->second.connected ? DisconnectReason::Refused
                                        : e.data == kGoodbye  ? DisconnectReason::Closed
                                                              : DisconnectReason::TimedOut;
        peers_.erase(it);
        events.push_back({TransportEvent::Type::Disconnected, id, Channel::Reliable, {}, reason});
      }
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void EnetTransport::Flush() { enet_host_flush(host_); }

void EnetTransport::WaitForTraffic(double seconds) {
  if (seconds <= 0.0) return;
  // ENet's own wait counts whole milliseconds; a server that forwards as
  // packets arrive wants finer.
  pollfd p{host_->socket, POLLIN, 0};
  const auto ns = static_cast<long long>(seconds * 1e9);
  const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  ::ppoll(&p, 1, &timeout, nullptr);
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
