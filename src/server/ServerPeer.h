#pragma once

#include <cstdint>

#include "net/PlayerRef.h"
#include "net/replication/StateLink.h"
#include "net/transport/Transport.h"
#include "server/RateLimiter.h"

namespace soccer {

class Session;

// One connection to the room server.
//   New → (JoinRequest accepted) → InSession → (Leave, lost, or closed) gone
// A New connection may also ask for status; one that does not join in time
// is closed.
struct ServerPeer {
  enum class State { New, InSession };

  ServerPeer(ConnectionId connection, double now, double messageRate, double messageBurst, double byteRate,
             double byteBurst)
      : id(connection), connectedAt(now), messages(messageRate, messageBurst), bytes(byteRate, byteBurst) {}

  ConnectionId id;
  double connectedAt;
  State state = State::New;
  bool statusOnly = false;  // asked for status: an operator, not a player
  Session* session = nullptr;
  PlayerRef player;
  RateLimiter messages;
  RateLimiter bytes;
  size_t dropped = 0;
  uint16_t rttMs = 0xFFFF;
  StateLink link;
  bool ackOwed = false;  // a state packet came in since we last sent one
};

// How a session reaches its players.
class ServerOutbox {
 public:
  virtual ~ServerOutbox() = default;
  virtual void Send(ServerPeer& peer, const Message& message) = 0;
};

}  // namespace soccer
