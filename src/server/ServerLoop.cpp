#include "server/ServerLoop.h"

#include <chrono>
#include <thread>

#include "net/transport/EnetTransport.h"
#include "server/RoomServer.h"

namespace soccer {

void ServerLoop::Run(const volatile std::sig_atomic_t& stop) {
  while (!stop) {
    const double before = transport_.Now();
    server_.Update();
    const double now = transport_.Now();
    const double gap = kMinServiceGap - (now - before);
    if (gap > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(gap));
    // The wait ends early when a datagram comes, and at once when some are waiting.
    transport_.WaitForTraffic(server_.NextDue() - transport_.Now());
  }
}

}  // namespace soccer
