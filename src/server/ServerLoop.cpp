#include "server/ServerLoop.h"

#include <chrono>
#include <thread>

#include "net/transport/EnetTransport.h"
#include "server/RoomServer.h"

namespace soccer {

void ServerLoop::Run(const volatile std::sig_atomic_t& stop) {
  const volatile std::sig_atomic_t never = 0;
  Run(stop, never);
}

void ServerLoop::Run(const volatile std::sig_atomic_t& stop, const volatile std::sig_atomic_t& drain) {
  double drainedAt = -1.0;
  while (!stop) {
    if (drain) server_.BeginDrain();
    const double before = transport_.Now();
    server_.Update();
    if (onWake_) onWake_();
    // Once drained, the last answers (the drain request's own reply, a status)
    // still reach their connections: the transport's goodbye would overtake
    // them. The server waits for those connections to close, not for long.
    if (server_.Drained()) {
      if (drainedAt < 0.0) drainedAt = before;
      if (server_.ConnectionCount() == 0 || before - drainedAt > kDrainLinger) return;
    }
    const double now = transport_.Now();
    const double gap = kMinServiceGap - (now - before);
    if (gap > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(gap));
    // The wait ends early when a datagram comes, and at once when some are waiting.
    transport_.WaitForTraffic(server_.NextDue() - transport_.Now());
  }
}

}  // namespace soccer
