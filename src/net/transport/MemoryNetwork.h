#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "engine/random/Random.h"
#include "net/transport/Transport.h"

namespace soccer {

class MemoryTransport;

// What the simulated link does to every datagram. Applied independently to
// each one, including acknowledgements and connection handshakes.
struct LinkConditions {
  double latency = 0.0;    // one way, seconds
  double jitter = 0.0;     // extra delay, uniform in 0 … jitter, so datagrams reorder
  double loss = 0.0;       // chance a datagram is dropped, 0 … 1
  double duplicate = 0.0;  // chance a datagram arrives twice
};

// A simulated packet network inside one process, for tests and benchmarks:
// a clock that only moves when told, a queue of datagrams in flight, and
// endpoints (MemoryTransport) addressed by name. Everything that happens
// follows from the seed and the calls made, so a test run is reproducible.
class MemoryNetwork {
 public:
  explicit MemoryNetwork(uint64_t seed = 1);
  ~MemoryNetwork();
  MemoryNetwork(const MemoryNetwork&) = delete;
  MemoryNetwork& operator=(const MemoryNetwork&) = delete;

  void SetConditions(const LinkConditions& conditions) { conditions_ = conditions; }
  const LinkConditions& Conditions() const { return conditions_; }

  // A transport that accepts connections at `address` (any name, such as "server").
  std::unique_ptr<MemoryTransport> CreateServer(const std::string& address);
  // A transport that connects to servers by their address.
  std::unique_ptr<MemoryTransport> CreateClient();

  // Moves the clock on and delivers every datagram that is due by then, in
  // order of arrival time (ties in order of sending).
  void Advance(double seconds);
  double Now() const { return now_; }
  size_t InFlight() const { return queue_.size(); }

 private:
  friend class MemoryTransport;

  struct Datagram {
    double deliverAt = 0.0;
    uint64_t order = 0;
    uint32_t to = 0;  // endpoint number
    std::vector<uint8_t> bytes;
  };
  struct Later {
    bool operator()(const Datagram& a, const Datagram& b) const {
      return a.deliverAt != b.deliverAt ? a.deliverAt > b.deliverAt : a.order > b.order;
    }
  };

  // Called by endpoints.
  uint32_t Register(MemoryTransport& endpoint);
  void Unregister(uint32_t endpoint);
  uint32_t Lookup(const std::string& address) const;
  void Bind(const std::string& address, uint32_t endpoint);
  void SendDatagram(uint32_t to, std::vector<uint8_t> bytes);
  // An empty buffer for a datagram, reused from one already delivered.
  std::vector<uint8_t> TakeBuffer();
  static constexpr size_t kMaxSpare = 64;

  LinkConditions conditions_;
  Random random_;
  double now_ = 0.0;
  uint64_t nextOrder_ = 0;
  uint32_t nextEndpoint_ = 1;
  std::map<uint32_t, MemoryTransport*> endpoints_;
  std::map<std::string, uint32_t> addresses_;
  std::priority_queue<Datagram, std::vector<Datagram>, Later> queue_;
  std::vector<std::vector<uint8_t>> spare_;
};

}  // namespace soccer
