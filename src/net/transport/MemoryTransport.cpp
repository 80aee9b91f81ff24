/*
 * Runs a small connection protocol over simulated datagrams: a handshake, a reliable ordered
 * channel built on acknowledgements and resends, and an unreliable channel that discards stale
 * messages. Outgoing traffic passes through SendRaw, which adds the header and hands the bytes to
 * the network. Arriving datagrams enter at OnDatagram, which updates the connection and queues
 * events until Poll collects them. Service does the retries, timeouts and keep-alives; it runs
 * after each network advance and once inside Connect.
 */
#include "net/transport/MemoryTransport.h"

#include <algorithm>

#include "net/protocol/ByteReader.h"
#include "net/protocol/ByteWriter.h"
#include "net/transport/MemoryNetwork.h"

namespace soccer {

// Datagram: u8 kind, u32 sender endpoint, u32 sender connection, u32
// receiver connection (0 on Connect), u32 number (message id, sequence or
// acked id), then the payload.
constexpr size_t kHeaderSize = 17;

MemoryTransport::MemoryTransport(MemoryNetwork& network) : network_(&network) {
  endpoint_ = network.Register(*this);
}

MemoryTransport::~MemoryTransport() {
  // Null once the network has been destroyed first; there is then nothing to unregister from.
  if (network_) network_->Unregister(endpoint_);
}

double MemoryTransport::Now() const { return network_ ? network_->Now() : 0.0; }

ConnectionId MemoryTransport::Connect(const std::string& address) {
  if (!network_ || address.empty()) return kNoConnection;
  Connection c;
  c.id = nextConnection_++;
  c.address = address;
  c.started = c.lastHeard = Now();
  const ConnectionId id = c.id;
  connections_.emplace(id, std::move(c));
  Service();  // sends the first connect request now
  return id;
}

void MemoryTransport::SendRaw(Connection& c, Kind kind, uint32_t number, std::span<const uint8_t> payload) {
  if (!network_) return;
  uint32_t to = c.peerEndpoint;
  // Looked up again on each try, so a server created after the first attempt is found by a later
  // one.
  if (kind == Kind::Connect) to = network_->Lookup(c.address);
  if (to == 0) return;  // nobody at that address: the datagram is lost
  std::vector<uint8_t> bytes = network_->TakeBuffer();
  bytes.reserve(kHeaderSize + payload.size());
  ByteWriter w(bytes);
  w.U8(static_cast<uint8_t>(kind));
  w.U32(endpoint_);
  w.U32(c.id);
  w.U32(c.peerConnection);
  w.U32(number);
  w.Bytes(payload);
  c.lastSent = Now();
  // Counted before the move below, which gives the buffer away.
  stats_.wireBytesSent += bytes.size();
  network_->SendDatagram(to, std::move(bytes));
}

// True means the connection exists, not that the data will arrive: before the handshake completes
// an unreliable message is discarded, while a reliable one waits in queuedBeforeConnect.
bool MemoryTransport::Send(ConnectionId connection, Channel channel, std::span<const uint8_t> data) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return false;
  Connection& c = it->second;
  ++stats_.packetsSent;
  stats_.bytesSent += data.size();
  if (channel == Channel::Unreliable) {
    if (c.connected) SendRaw(c, Kind::Unreliable, c.nextUnreliableSeq++, data);
    return true;
  }
  if (!c.connected) {
    c.queuedBeforeConnect.emplace_back(data.begin(), data.end());
    return true;
  }
  if (c.unacked.size() >= kMaxUnacked) {
    // Close erases the connection, so c is dangling from here on.
    Close(connection, true, true, DisconnectReason::TimedOut);
    return false;
  }
  const uint32_t id = c.nextSendId++;
  // This copy is what Service resends until the matching ack erases it.
  Pending& p = c.unacked[id];
  p.bytes.assign(data.begin(), data.end());
  SendReliable(c, id, p);
  return true;
}

void MemoryTransport::SendReliable(Connection& c, uint32_t id, Pending& p) {
  const double now = Now();
  // firstSent stays at the first transmission, while lastSent moves with each one and drives the
  // resend timer.
  if (p.sends == 0) p.firstSent = now;
  p.lastSent = now;
  ++p.sends;
  SendRaw(c, Kind::Reliable, id, p.bytes);
}

void MemoryTransport::Disconnect(ConnectionId connection) { Close(connection, true, false); }

void MemoryTransport::Close(ConnectionId id, bool notifyPeer, bool raiseEvent, DisconnectReason reason) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  if (notifyPeer && it->second.peerConnection != kNoConnection) {
    // Three copies: a lost close would otherwise cost the peer a timeout.
    for (int i = 0; i < 3; ++i) SendRaw(it->second, Kind::Close, 0, {});
  }
  // Disconnect passes false here, since the caller who asked for the close gets no event.
  if (raiseEvent) events_.push_back({TransportEvent::Type::Disconnected, id, Channel::Reliable, {}, reason});
  connections_.erase(it);
}

void MemoryTransport::DropAllSilently() { connections_.clear(); }

// Appends to the caller's vector without clearing what it already holds.
void MemoryTransport::Poll(std::vector<TransportEvent>& events) {
  for (auto& e : events_) events.push_back(std::move(e));
  events_.clear();
}

void MemoryTransport::Deliver(Connection& c, Channel channel, std::vector<uint8_t> data) {
  ++stats_.packetsReceived;
  stats_.bytesReceived += data.size();
  events_.push_back({TransportEvent::Type::Received, c.id, channel, std::move(data)});
}

// Call only once the header has been read, as the erase needs at least kHeaderSize bytes. The
// datagram is left without its buffer, so its contents must not be read afterwards.
std::vector<uint8_t> MemoryTransport::TakePayload(std::vector<uint8_t>& datagram) {
  std::vector<uint8_t> payload = std::move(datagram);
  payload.erase(payload.begin(), payload.begin() + kHeaderSize);
  return payload;
}

void MemoryTransport::OnDatagram(std::vector<uint8_t>& bytes) {
  stats_.wireBytesReceived += bytes.size();
  ByteReader r(bytes);
  const uint8_t kindByte = r.U8();
  const uint32_t fromEndpoint = r.U32();
  const ConnectionId fromConnection = r.U32();
  const ConnectionId toConnection = r.U32();
  const uint32_t number = r.U32();
  // The range check comes before the cast, so only the named kinds 1 to 7 get through.
  if (!r.Ok() || kindByte < 1 || kindByte > static_cast<uint8_t>(Kind::KeepAlive)) return;
  const Kind kind = static_cast<Kind>(kindByte);
  const double now = Now();

  if (kind == Kind::Connect) {
    // A server side: one connection per (endpoint, connection) pair, so a
    // repeated request is answered again rather than doubled.
    Connection* found = nullptr;
    for (auto& [id, c] : connections_)
      if (c.peerEndpoint == fromEndpoint && c.peerConnection == fromConnection) found = &c;
    if (!found) {
      Connection c;
      c.id = nextConnection_++;
      c.peerEndpoint = fromEndpoint;
      c.peerConnection = fromConnection;
      c.connected = true;
      c.started = now;
      const ConnectionId id = c.id;
      found = &connections_.emplace(id, std::move(c)).first->second;
      events_.push_back({TransportEvent::Type::Connected, id, Channel::Reliable, {}});
    }
    found->lastHeard = now;
    // Carries this side's connection id as the sender, which is how the client learns where to
    // address later datagrams.
    SendRaw(*found, Kind::Accept, 0, {});
    return;
  }

  auto it = connections_.find(toConnection);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  if (kind == Kind::Accept) {
    // Each Connect retry that gets through earns another Accept. Later ones only refresh
    // lastHeard; otherwise Connected would be raised twice.
    if (c.connected || c.peerConnection != kNoConnection) {
      c.lastHeard = now;
      return;
    }
    c.peerEndpoint = fromEndpoint;
    c.peerConnection = fromConnection;
    c.connected = true;
    c.lastHeard = now;
    events_.push_back({TransportEvent::Type::Connected, c.id, Channel::Reliable, {}});
    auto queued = std::move(c.queuedBeforeConnect);
    c.queuedBeforeConnect.clear();
    // Messages get their numbers only now, in the order they were queued: three waiting messages
    // become 1, 2 and 3.
    for (auto& q : queued) {
      const uint32_t id = c.nextSendId++;
      Pending& p = c.unacked[id];
      p.bytes = std::move(q);
      SendReliable(c, id, p);
    }
    return;
  }
  // Everything else must come from the peer this connection is with.
  if (c.peerEndpoint != fromEndpoint || c.peerConnection != fromConnection) return;
  c.lastHeard = now;

  switch (kind) {
    case Kind::Close:
      // The peer has already dropped its side, so it is not notified back. Further copies of the
      // close find no connection and are ignored.
      Close(c.id, false, true);
      return;
    case Kind::Reliable: {
      // An already delivered message is acknowledged again: its first ack may have been lost, and
      // the sender resends until one arrives.
      SendRaw(c, Kind::Ack, number, {});
      if (number < c.nextExpected || number >= c.nextExpected + kReceiveWindow) return;  // old, or far ahead
      if (number > c.nextExpected) {
        if (!c.early.contains(number)) c.early.emplace(number, TakePayload(bytes));
        return;
      }
      Deliver(c, Channel::Reliable, TakePayload(bytes));
      ++c.nextExpected;
      // Releases the run that was waiting on this message. With 3 and 4 held and 2 expected, the
      // arrival of 2 delivers 2, 3 and 4 and leaves nextExpected at 5.
      for (auto e = c.early.find(c.nextExpected); e != c.early.end(); e = c.early.find(c.nextExpected)) {
        Deliver(c, Channel::Reliable, std::move(e->second));
        c.early.erase(e);
        ++c.nextExpected;
      }
      return;
    }
    case Kind::Ack: {
      auto p = c.unacked.find(number);
      if (p == c.unacked.end()) return;
      // An ack for a resent message could answer either copy, so it gives no usable sample. A 0.2
      // s sample moves an rtt of 0.1 to 0.0875 + 0.025 = 0.1125.
      if (p->second.sends == 1) c.rtt = 0.875 * c.rtt + 0.125 * (now - p->second.firstSent);  // Karn: first sends only
      c.unacked.erase(p);
      return;
    }
    case Kind::Unreliable:
      // If 5 overtakes 4, 5 is delivered and 4 is dropped. Numbers start at 1 and newestUnreliable
      // at 0, so the first message passes.
      if (number <= c.newestUnreliable) return;  // late or duplicated
      c.newestUnreliable = number;
      Deliver(c, Channel::Unreliable, TakePayload(bytes));
      return;
    default:
      return;  // keep-alive: lastHeard is all it does
  }
}

void MemoryTransport::Service() {
  if (!network_) return;
  const double now = Now();
  // Collected first and closed after the loop, because Close erases from the map being walked.
  std::vector<std::pair<ConnectionId, DisconnectReason>> timedOut;
  for (auto& [id, c] : connections_) {
    if (!c.connected) {
      if (now - c.started > kConnectTimeout) {
        timedOut.emplace_back(id, DisconnectReason::Refused);
        continue;
      }
      // A negative lastConnectTry means no request has gone out yet, so the first is sent at once.
      if (c.lastConnectTry < 0.0 || now - c.lastConnectTry >= 0.25) {
        c.lastConnectTry = now;
        SendRaw(c, Kind::Connect, 0, {});
      }
      continue;
    }
    if (now - c.lastHeard > kTimeout) {
      timedOut.emplace_back(id, DisconnectReason::Silent);
      continue;
    }
    // Twice the smoothed round trip, within 0.03 to 1 s; the initial rtt of 0.1 gives 0.2 s.
    const double rto = std::clamp(2.0 * c.rtt, 0.03, 1.0);
    for (auto& [msgId, p] : c.unacked)
      if (now - p.lastSent >= rto) SendReliable(c, msgId, p);
    // SendRaw refreshes lastSent for whatever it sends, so keep-alives go out only on a link that
    // has been idle for kKeepAlive.
    if (now - c.lastSent >= kKeepAlive) SendRaw(c, Kind::KeepAlive, 0, {});
  }
  for (const auto& [id, reason] : timedOut) Close(id, false, true, reason);
}

}  // namespace soccer
