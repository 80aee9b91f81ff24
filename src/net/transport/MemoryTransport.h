#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

namespace soccer {

class MemoryNetwork;

// An endpoint of a MemoryNetwork: a client that connects to servers, or a
// server that accepts them. Its reliable channel is a small ARQ of its own
// (each message numbered, acknowledged, resent after a timeout, delivered in
// order), so it keeps its promise over a link that loses, delays, reorders
// and duplicates datagrams; its unreliable channel drops anything older than
// what it already delivered. Made by MemoryNetwork::CreateServer/CreateClient.
class MemoryTransport final : public Transport {
 public:
  ~MemoryTransport() override;

  ConnectionId Connect(const std::string& address) override;
  bool Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId connection) override;
  void Poll(std::vector<TransportEvent>& events) override;
  void Flush() override {}
  double Now() const override;
  TransportStats Stats() const override { return stats_; }

  // Cuts every connection without telling the peers, as a crashed process
  // would; they notice by the silence.
  void DropAllSilently();
  size_t ConnectionCount() const { return connections_.size(); }

  static constexpr double kTimeout = 10.0;         // silence that ends a connection
  static constexpr double kConnectTimeout = 5.0;   // no answer to a connect
  static constexpr double kKeepAlive = 0.5;
  static constexpr size_t kMaxUnacked = 8192;      // a peer that stops acking is gone
  static constexpr uint32_t kReceiveWindow = 4096; // messages held for reordering

 private:
  friend class MemoryNetwork;
  explicit MemoryTransport(MemoryNetwork& network);

  enum class Kind : uint8_t { Connect = 1, Accept, Close, Reliable, Ack, Unreliable, KeepAlive };
  struct Pending {
    std::vector<uint8_t> bytes;
    double firstSent = 0.0;
    double lastSent = 0.0;
    int sends = 0;
  };
  struct Connection {
    ConnectionId id = kNoConnection;
    uint32_t peerEndpoint = 0;
    ConnectionId peerConnection = kNoConnection;  // 0 until accepted
    bool connected = false;
    std::string address;  // client side, for connect retries
    double started = 0.0;
    double lastHeard = 0.0;
    double lastSent = 0.0;
    double lastConnectTry = -1.0;
    double rtt = 0.1;
    // reliable, sending
    uint32_t nextSendId = 1;
    std::map<uint32_t, Pending> unacked;
    std::vector<std::vector<uint8_t>> queuedBeforeConnect;
    // reliable, receiving
    uint32_t nextExpected = 1;
    std::map<uint32_t, std::vector<uint8_t>> early;
    // unreliable
    uint32_t nextUnreliableSeq = 1;
    uint32_t newestUnreliable = 0;
  };

  void Detach() { network_ = nullptr; }
  // May take the datagram's buffer (a message delivered whole keeps it).
  void OnDatagram(std::vector<uint8_t>& bytes);
  void Service();
  void SendRaw(Connection& c, Kind kind, uint32_t number, std::span<const uint8_t> payload);
  void SendReliable(Connection& c, uint32_t id, Pending& p);
  void Close(ConnectionId id, bool notifyPeer, bool raiseEvent, DisconnectReason reason = DisconnectReason::Closed);
  void Deliver(Connection& c, Channel channel, std::vector<uint8_t> data);
  // The payload of `datagram` as a message of its own, in the datagram's
  // buffer: no allocation and no second copy.
  static std::vector<uint8_t> TakePayload(std::vector<uint8_t>& datagram);

  MemoryNetwork* network_;
  uint32_t endpoint_ = 0;
  ConnectionId nextConnection_ = 1;
  std::map<ConnectionId, Connection> connections_;
  std::vector<TransportEvent> events_;
  TransportStats stats_;
};

}  // namespace soccer
