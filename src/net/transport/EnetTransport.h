#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace soccer {

// Transport over UDP with ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced (ENet drops an unreliable packet older than one
// it delivered). Packets above the largest message are refused by ENet
// itself, and a packet on channel 0 that is not marked reliable is dropped,
// so the two channels keep their promises even against a hostile peer.
class EnetTransport final : public Transport {
 public:
  // A server on bindAddress:port ("127.0.0.1", 27015). Null, with the
  // reason, when the address cannot be bound.
  static std::unique_ptr<EnetTransport> Listen(const std::string& bindAddress, uint16_t port, size_t maxConnections,
                                               std::string& error);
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

  // Events handled in one Poll at most, so a flood cannot stall the caller.
  static constexpr int kMaxEventsPerPoll = 20000;
  static constexpr int kMaxPassesPerPoll = 16;

 private:
  explicit EnetTransport(_ENetHost* host);
  void Handle(_ENetEvent& event, std::vector<TransportEvent>& events);

  _ENetHost* host_;
  ConnectionId nextConnection_ = 1;
  std::unordered_map<ConnectionId, _ENetPeer*> peers_;
  TransportStats stats_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace soccer
