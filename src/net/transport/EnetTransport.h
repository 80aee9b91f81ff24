#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace soccer {

// What one host on the internet may take of a server. A connection's slot
// is held from its first handshake packet, so these bound what a single
// address, or a host that never finishes its handshakes, can tie up.
struct EnetServerLimits {
  size_t maxConnections = 4000;
  size_t maxPerAddress = 64;          // connected or connecting, from one IP address
  size_t maxHalfOpenPerAddress = 8;   // handshakes under way from one IP address
  size_t maxHalfOpen = 1024;          // handshakes under way in all
  // A handshake not finished by then frees its slot: long enough for ENet's
  // resends of its handshake packets over a lossy link, short beside ENet's
  // own 30 s.
  double handshakeTimeout = 3.0;
  double cookieRepliesPerSecond = 20000.0;
};

// Transport over UDP with ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced (ENet drops an unreliable packet older than one
// it delivered), channel 2 our heartbeat. Packets above the largest message
// are refused by ENet itself, and a packet on channel 0 that is not marked
// reliable is dropped, so the two channels keep their promises even against
// a hostile peer.
//
// Before ENet's own handshake a client asks the server for a cookie (a keyed
// hash of its address and port) and puts it in ENet's connect packet; the
// server takes a connect packet only with a good cookie, so a host that
// cannot receive at the address it claims never holds a slot. Every datagram
// passes a cheap check before ENet parses it (docs/PROTOCOL.md, "Transport").
class EnetTransport final : public Transport {
 public:
  // A server on bindAddress:port ("127.0.0.1", 27015). Null, with the
  // reason, when the address cannot be bound.
  static std::unique_ptr<EnetTransport> Listen(const std::string& bindAddress, uint16_t port,
                                               const EnetServerLimits& limits, std::string& error);
  // A client, which connects with Connect("host:port").
  static std::unique_ptr<EnetTransport> Client(std::string& error);
  ~EnetTransport() override;

  ConnectionId Connect(const std::string& address) override;
  bool Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId connection) override;
  void Poll(std::vector<TransportEvent>& events) override;
  void Flush() override;
  double Now() const override;
  TransportStats Stats() const override;

  // Sleeps until a datagram arrives or the time is up (a server's idle wait).
  void WaitForTraffic(double seconds);

  // Handshakes under way (server), for tests and operators.
  size_t HalfOpenCount() const { return halfOpenTotal_; }

  // Events handled in one Poll at most, and the time one Poll may take to
  // read the socket, so a flood cannot stall the caller.
  static constexpr int kMaxEventsPerPoll = 20000;
  static constexpr double kPollBudget = 0.004;
  // Each side sends a heartbeat when it has sent nothing for this long, and
  // drops a connection it has heard nothing from for kSilenceTimeout.
  static constexpr double kHeartbeatInterval = 0.1;
  static constexpr double kSilenceTimeout = 1.6;
  // A client connected by the server's reply, before anything else of the
  // server's came through: longer, as it hears only the reply's resends.
  static constexpr double kHandshakeSilence = 2.4;
  // A client gives up when no cookie, or no handshake, came in this long.
  static constexpr double kConnectTimeout = 10.0;
  static constexpr double kHelloInterval = 0.25;

 private:
  struct Link {
    _ENetPeer* peer = nullptr;
    bool connected = false;
    bool heardFromPeer = false;  // a packet of the other side's came through ENet
    double lastHeard = 0.0;
    double lastSent = 0.0;
  };
  struct Pending {  // a client waiting for its cookie
    uint32_t host = 0;
    uint16_t port = 0;
    double started = 0.0;
    double nextHello = 0.0;
  };

  EnetTransport(_ENetHost* host, bool server, const EnetServerLimits& limits);
  void Handle(_ENetEvent& event, std::vector<TransportEvent>& events);
  static int Intercept(_ENetHost* host, _ENetEvent* event);
  int Screen();
  void HandleOwnDatagram(const uint8_t* data, size_t size);
  bool AdmitConnect(const uint8_t* data, size_t size);
  uint32_t CookieFor(uint32_t host, uint16_t port, uint64_t bucket) const;
  void SendHello(const Pending& pending);
  void SweepHandshakes();
  void OpenPeerSlot();
  void ShrinkPeerWindow();
  void KeepLinks(std::vector<TransportEvent>& events);
  void ServiceConnecting(std::vector<TransportEvent>& events);

  _ENetHost* host_;
  bool server_;
  EnetServerLimits limits_;
  ConnectionId nextConnection_ = 1;
  std::unordered_map<ConnectionId, Link> peers_;
  std::unordered_map<ConnectionId, Pending> pending_;
  TransportStats stats_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double now_ = 0.0;  // as of the current Poll
  std::array<uint8_t, 16> cookieKey_{};
  double cookieTokens_ = 0.0;
  double cookieTokensAt_ = 0.0;
  std::unordered_map<uint32_t, uint32_t> cookiesByAddress_;  // answers in the current second
  double cookieWindowStart_ = 0.0;
  // Handshakes under way, recounted on each sweep of the peer table.
  std::vector<double> heardAt_;  // by peer slot: when a datagram of that peer last came
  std::vector<double> halfOpenSince_;  // by peer slot; 0 when the slot is not half-open
  std::unordered_map<uint32_t, uint32_t> halfOpenByAddress_;
  size_t halfOpenTotal_ = 0;
  double lastSweep_ = -1.0;
  double lastKeep_ = -1.0;
  int datagramsThisPass_ = 0;
  bool linkEventThisPass_ = false;
  size_t allocatedPeers_ = 0;  // the table ENet allocated; host_->peerCount is the window in use
  double lastShrink_ = 0.0;
};

}  // namespace soccer
