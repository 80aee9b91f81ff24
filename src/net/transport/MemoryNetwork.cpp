#include "net/transport/MemoryNetwork.h"

#include "net/transport/MemoryTransport.h"

namespace soccer {

MemoryNetwork::MemoryNetwork(uint64_t seed) : random_(seed) {}

MemoryNetwork::~MemoryNetwork() {
  // Endpoints that outlive the network must not call back into it.
  for (auto& [id, endpoint] : endpoints_) endpoint->Detach();
}

std::unique_ptr<MemoryTransport> MemoryNetwork::CreateServer(const std::string& address) {
  auto t = std::unique_ptr<MemoryTransport>(new MemoryTransport(*this));
  Bind(address, t->endpoint_);
  return t;
}

std::unique_ptr<MemoryTransport> MemoryNetwork::CreateClient() {
  return std::unique_ptr<MemoryTransport>(new MemoryTransport(*this));
}

uint32_t MemoryNetwork::Register(MemoryTransport& endpoint) {
  const uint32_t id = nextEndpoint_++;
  endpoints_[id] = &endpoint;
  return id;
}

void MemoryNetwork::Unregister(uint32_t endpoint) {
  endpoints_.erase(endpoint);
  for (auto it = addresses_.begin(); it != addresses_.end();)
    it = it->second == endpoint ? addresses_.erase(it) : std::next(it);
}

uint32_t MemoryNetwork::Lookup(const std::string& address) const {
  auto it = addresses_.find(address);
  return it == addresses_.end() ? 0 : it->second;
}

std::vector<uint8_t> MemoryNetwork::TakeBuffer() {
  if (spare_.empty()) return {};
  std::vector<uint8_t> b = std::move(spare_.back());
  spare_.pop_back();
  return b;
}

void MemoryNetwork::Bind(const std::string& address, uint32_t endpoint) { addresses_[address] = endpoint; }

void MemoryNetwork::SendDatagram(uint32_t to, std::vector<uint8_t> bytes) {
  const auto chance = [&](double p) { return p > 0.0 && random_.Value() < static_cast<float>(p); };
  if (chance(conditions_.loss)) return;
  const int copies = chance(conditions_.duplicate) ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    Datagram d;
    d.deliverAt = now_ + conditions_.latency +
                  (conditions_.jitter > 0.0 ? conditions_.jitter * random_.Value() : 0.0);
    d.order = nextOrder_++;
    d.to = to;
    d.bytes = i + 1 < copies ? bytes : std::move(bytes);
    queue_.push(std::move(d));
  }
}

void MemoryNetwork::Advance(double seconds) {
  now_ += seconds;
  while (!queue_.empty() && queue_.top().deliverAt <= now_ + 1e-12) {
    // Moved, not copied, out of the queue: the heap orders by time and
    // number only, so the emptied bytes do not disturb the pop.
    Datagram d = std::move(const_cast<Datagram&>(queue_.top()));
    queue_.pop();
    auto it = endpoints_.find(d.to);
    if (it != endpoints_.end()) it->second->OnDatagram(d.bytes);
    // A datagram the endpoint did not keep lends its buffer to the next one
    // sent: a busy link then runs without an allocation per datagram.
    if (d.bytes.capacity() != 0 && spare_.size() < kMaxSpare) {
      d.bytes.clear();
      spare_.push_back(std::move(d.bytes));
    }
  }
  for (auto& [id, endpoint] : endpoints_) endpoint->Service();
}

}  // namespace soccer
