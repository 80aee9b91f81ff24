#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// One link between a client and the room server, as the transport numbers it.
using ConnectionId = uint32_t;
constexpr ConnectionId kNoConnection = 0;

// Reliable: every packet arrives once, in the order sent (RPCs, spawns,
// authority, joins). Unreliable: packets may be lost, but never arrive twice
// or after a newer one (state, pings).
enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };

// Why a connection ended, as the side that reports it saw it.
enum class DisconnectReason : uint8_t {
  None,       // not a Disconnected event
  Closed,     // the other side said goodbye
  Silent,     // nothing heard from the other side for longer than the heartbeat allows
  TimedOut,   // reliable packets went unacknowledged too long
  Refused,    // the connection never came up (no answer, or the handshake failed)
};
inline std::string_view ToString(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::None: return "none";
    case DisconnectReason::Closed: return "closed by the other side";
    case DisconnectReason::Silent: return "no heartbeat";
    case DisconnectReason::TimedOut: return "unacknowledged packets";
    case DisconnectReason::Refused: return "never connected";
  }
  return "unknown";
}

struct TransportEvent {
  enum class Type : uint8_t { Connected, Disconnected, Received };
  Type type = Type::Received;
  ConnectionId connection = kNoConnection;
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> data;
  DisconnectReason reason = DisconnectReason::None;  // Disconnected only
};

struct TransportStats {
  uint64_t bytesSent = 0;  // payload bytes handed to Send
  uint64_t bytesReceived = 0;
  uint64_t packetsSent = 0;
  uint64_t packetsReceived = 0;
  // Bytes on the wire including the transport's own headers and
  // acknowledgements (not counting UDP/IP headers).
  uint64_t wireBytesSent = 0;
  uint64_t wireBytesReceived = 0;
  // Datagrams turned away before the transport's protocol parsed them, and
  // handshakes given up on (the UDP transport only).
  uint64_t junkDropped = 0;
  uint64_t connectsRefused = 0;    // connect packets without a good cookie or over a limit
  uint64_t handshakesExpired = 0;  // half-open slots freed by the handshake timeout
  uint64_t cookiesSent = 0;
};

// Moves packets between the room server and its clients. A server
// transport accepts connections; a client transport makes one with Connect.
// Nothing here blocks: Poll hands over what has arrived, Flush pushes out
// what was sent. All calls come from the main thread.
class Transport {
 public:
  virtual ~Transport() = default;

  // Client side: starts connecting to "host:port" (or a memory address). A
  // Connected or Disconnected event for the returned id follows from Poll.
  // kNoConnection when the address cannot be used at all.
  virtual ConnectionId Connect(const std::string& address) = 0;
  // False when the connection is unknown or gone (the packet is dropped).
  virtual bool Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) = 0;
  // Closes the connection; the other side gets a Disconnected event. No
  // event follows on this side.
  virtual void Disconnect(ConnectionId connection) = 0;
  // Appends every event since the last call.
  virtual void Poll(std::vector<TransportEvent>& events) = 0;
  virtual void Flush() = 0;
  // The transport's clock in seconds (simulated for the memory transport).
  virtual double Now() const = 0;
  virtual TransportStats Stats() const = 0;
};

}  // namespace soccer
