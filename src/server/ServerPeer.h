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
// Bytes a second through one peer, counted in whole seconds: Rate() is the
// last full second's count (0 once a second has passed with nothing).
struct ByteMeter {
  double windowStart = 0.0;
  uint64_t inWindow = 0;
  uint64_t lastRate = 0;
  uint64_t total = 0;
  void Add(size_t bytes, double now) {
    Roll(now);
    inWindow += bytes;
    total += bytes;
  }
  void Roll(double now) {
    if (now - windowStart < 1.0) return;
    lastRate = now - windowStart < 2.0 ? inWindow : 0;
    inWindow = 0;
    windowStart = now - windowStart < 2.0 ? windowStart + 1.0 : now;
  }
  uint64_t Rate() const { return lastRate; }
};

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
  ByteMeter sent, received;  // message bytes, for the status
};

// How a session reaches its players.
class ServerOutbox {
 public:
  virtual ~ServerOutbox() = default;
  virtual void Send(ServerPeer& peer, const Message& message) = 0;
};

}  // namespace soccer
