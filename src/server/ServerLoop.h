#pragma once

#include <csignal>
#include <functional>

namespace soccer {

class EnetTransport;
class RoomServer;

// The room server's main loop over UDP. It sleeps on the socket and runs an
// Update as soon as a datagram arrives or the next tick is due, so what one
// player sends is forwarded to the others at once rather than at the next
// tick. Wake-ups are at least kMinServiceGap apart: under load a wake-up
// takes what has gathered in that time, since each pays for a walk over
// ENet's peer table.
class ServerLoop {
 public:
  ServerLoop(RoomServer& server, EnetTransport& transport) : server_(server), transport_(transport) {}

  // Until `stop` is set (by a signal handler).
  void Run(const volatile std::sig_atomic_t& stop);
  // The same, and once `drain` is set, or the server is draining for another
  // reason (an operator's request), until its last session has ended.
  void Run(const volatile std::sig_atomic_t& stop, const volatile std::sig_atomic_t& drain);
  // Called after every Update, on the loop's thread (metrics, orchestrator).
  void OnWake(std::function<void()> work) { onWake_ = std::move(work); }

  static constexpr double kMinServiceGap = 0.0002;
  static constexpr double kDrainLinger = 1.0;

 private:
  RoomServer& server_;
  EnetTransport& transport_;
  std::function<void()> onWake_;
};

}  // namespace soccer
