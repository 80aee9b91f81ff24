#include "net/transport/DatagramBatch.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace soccer {

namespace {

thread_local DatagramBatch* tCurrent = nullptr;

sockaddr_in ToSockaddr(const ENetAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = a.host;  // ENet keeps the host in network order, the port in host order
  s.sin_port = htons(a.port);
  return s;
}

void FromSockaddr(const sockaddr_in& s, ENetAddress& a) {
  a.host = s.sin_addr.s_addr;
  a.port = ntohs(s.sin_port);
}

uint64_t AddressKey(const sockaddr_in& s) {
  return (uint64_t{s.sin_addr.s_addr} << 16) | s.sin_port;
}

uint16_t HeaderWord(const uint8_t* d) { return static_cast<uint16_t>((d[0] << 8) | d[1]); }

// The socket calls as ENet makes them when no batch is active: a send
// returns the bytes written, 0 when the socket would block, -1 on an error;
// a read its size, 0 when nothing is waiting, -1 on an error or a datagram
// larger than the buffers.
int SendDirect(int socket, const ENetAddress* to, const ENetBuffer* buffers, size_t count) {
  sockaddr_in address{};
  msghdr m{};
  if (to) {
    address = ToSockaddr(*to);
    m.msg_name = &address;
    m.msg_namelen = sizeof address;
  }
  m.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  m.msg_iovlen = count;
  const ssize_t sent = ::sendmsg(socket, &m, MSG_NOSIGNAL);
  if (sent < 0) return errno == EWOULDBLOCK ? 0 : -1;
  return static_cast<int>(sent);
}

int ReceiveDirect(int socket, ENetAddress* from, ENetBuffer* buffers, size_t count) {
  sockaddr_in address{};
  msghdr m{};
  if (from) {
    m.msg_name = &address;
    m.msg_namelen = sizeof address;
  }
  m.msg_iov = reinterpret_cast<iovec*>(buffers);
  m.msg_iovlen = count;
  const ssize_t got = ::recvmsg(socket, &m, MSG_NOSIGNAL);
  if (got < 0) return errno == EWOULDBLOCK ? 0 : -1;
  if (m.msg_flags & MSG_TRUNC) return -1;
  if (from) FromSockaddr(address, *from);
  return static_cast<int>(got);
}

// ENet's buffers are laid out as the system's iovec (its unix.h says so),
// which the direct calls above rely on.
static_assert(sizeof(ENetBuffer) == sizeof(iovec) && offsetof(ENetBuffer, data) == offsetof(iovec, iov_base) &&
              offsetof(ENetBuffer, dataLength) == offsetof(iovec, iov_len));

}  // namespace

DatagramBatch::DatagramBatch(int socket, size_t readSlots)
    : socket_(socket), incoming_(std::max<size_t>(1, readSlots)), incomingSizes_(incoming_.size(), 0) {}

DatagramBatch::~DatagramBatch() { Send(); }

DatagramBatch::Scope::Scope(DatagramBatch& batch) : previous_(tCurrent) { tCurrent = &batch; }
DatagramBatch::Scope::~Scope() { tCurrent = previous_; }
DatagramBatch* DatagramBatch::Current() { return tCurrent; }

int DatagramBatch::Queue(const ENetAddress& to, const void* buffers, size_t count) {
  const auto* pieces = static_cast<const ENetBuffer*>(buffers);
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) size += pieces[i].dataLength;
  if (size > kMaxDatagram) return -1;  // ENet never writes one; the socket would refuse it too
  if (queued_ == kMaxQueued) Send();
  if (queued_ == outgoing_.size()) outgoing_.push_back(std::make_unique<Outgoing>());
  Outgoing& slot = *outgoing_[queued_];
  slot.to = ToSockaddr(to);
  slot.size = 0;
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(slot.bytes + slot.size, pieces[i].data, pieces[i].dataLength);
    slot.size += pieces[i].dataLength;
  }
  ++counters_.datagramsQueued;
  const uint64_t key = AddressKey(slot.to);
  auto last = lastByAddress_.find(key);
  if (last != lastByAddress_.end() && Join(*outgoing_[last->second], slot.bytes, slot.size)) {
    ++counters_.datagramsJoined;
    return static_cast<int>(size);
  }
  lastByAddress_[key] = queued_;
  ++queued_;
  return static_cast<int>(size);
}

// Joins only datagrams of one ENet peer and session (the same header word
// but for the send-time flag), neither compressed nor a connect (whose size
// the receiver checks), when the commands of both fit in one datagram. The
// joined one carries a send time if either did: the earlier one's, since
// the peer only reads it back in its acknowledgements to time the round trip.
bool DatagramBatch::Join(Outgoing& waiting, const uint8_t* data, size_t size) {
  constexpr uint16_t kSentTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
  constexpr uint16_t kCompressed = ENET_PROTOCOL_HEADER_FLAG_COMPRESSED;
  if (size < 2 || waiting.size < 2) return false;
  const uint16_t a = HeaderWord(waiting.bytes), b = HeaderWord(data);
  if (((a | b) & kCompressed) || (a | kSentTime) != (b | kSentTime) ||
      (a & ENET_PROTOCOL_MAXIMUM_PEER_ID) == ENET_PROTOCOL_MAXIMUM_PEER_ID)
    return false;
  const size_t aHeader = (a & kSentTime) ? 4 : 2, bHeader = (b & kSentTime) ? 4 : 2;
  if (waiting.size < aHeader || size < bHeader) return false;
  const size_t header = ((a | b) & kSentTime) ? 4 : 2;
  if (header + (waiting.size - aHeader) + (size - bHeader) > kMaxJoined) return false;
  if (header > aHeader) {  // only the new one has a send time: make room for it
    std::memmove(waiting.bytes + 4, waiting.bytes + 2, waiting.size - 2);
    waiting.bytes[0] = static_cast<uint8_t>(waiting.bytes[0] | (kSentTime >> 8));
    waiting.bytes[2] = data[2];
    waiting.bytes[3] = data[3];
    waiting.size += 2;
  }
  std::memcpy(waiting.bytes + waiting.size, data + bHeader, size - bHeader);
  waiting.size += size - bHeader;
  return true;
}

void DatagramBatch::Send() {
  if (queued_ == 0) return;
  std::vector<mmsghdr>& messages = sendHeaders_;
  std::vector<iovec>& pieces = sendPieces_;
  messages.resize(queued_);
  pieces.resize(queued_);
  for (size_t i = 0; i < queued_; ++i) {
    Outgoing& o = *outgoing_[i];
    pieces[i] = {o.bytes, o.size};
    messages[i] = {};
    messages[i].msg_hdr.msg_name = &o.to;
    messages[i].msg_hdr.msg_namelen = sizeof o.to;
    messages[i].msg_hdr.msg_iov = &pieces[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  size_t done = 0;
  while (done < queued_) {
    const int n = ::sendmmsg(socket_, messages.data() + done, static_cast<unsigned>(queued_ - done), MSG_NOSIGNAL);
    ++counters_.sendCalls;
    if (n > 0) {
      done += static_cast<size_t>(n);
      counters_.datagramsSent += static_cast<uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ++done;  // the first datagram left was refused: lost, and the rest still go
    }
  }
  queued_ = 0;
  lastByAddress_.clear();
}

size_t DatagramBatch::ReadSocket() {
  std::vector<mmsghdr>& messages = readHeaders_;
  std::vector<iovec>& pieces = readPieces_;
  messages.resize(incoming_.size());
  pieces.resize(incoming_.size());
  for (size_t i = 0; i < incoming_.size(); ++i) {
    pieces[i] = {incoming_[i].bytes, kMaxDatagram};
    messages[i] = {};
    messages[i].msg_hdr.msg_name = &incoming_[i].from;
    messages[i].msg_hdr.msg_namelen = sizeof incoming_[i].from;
    messages[i].msg_hdr.msg_iov = &pieces[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  int n;
  do {
    n = ::recvmmsg(socket_, messages.data(), static_cast<unsigned>(messages.size()), MSG_DONTWAIT, nullptr);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return 0;
  ++counters_.readCalls;
  for (int i = 0; i < n; ++i)
    incomingSizes_[static_cast<size_t>(i)] =
        (messages[static_cast<size_t>(i)].msg_hdr.msg_flags & MSG_TRUNC) ? -1 : static_cast<int>(messages[static_cast<size_t>(i)].msg_len);
  return static_cast<size_t>(n);
}

int DatagramBatch::Receive(ENetAddress& from, void* buffers, size_t count) {
  auto* pieces = static_cast<ENetBuffer*>(buffers);
  for (;;) {
    if (nextUnread_ == readCount_) {
      nextUnread_ = readCount_ = 0;
      // A read that found fewer datagrams than it had room for emptied the
      // socket: ENet's next ask is answered "none" without another call,
      // and whatever came since is there for the next poll (a wait on the
      // socket sees it).
      if (lastReadShort_) {
        lastReadShort_ = false;
        return 0;
      }
      readCount_ = ReadSocket();
      if (readCount_ == 0) return 0;
      lastReadShort_ = readCount_ < incoming_.size();
    }
    const Incoming& in = incoming_[nextUnread_];
    const int size = incomingSizes_[nextUnread_];
    ++nextUnread_;
    size_t room = 0;
    for (size_t i = 0; i < count; ++i) room += pieces[i].dataLength;
    if (size < 0 || static_cast<size_t>(size) > room) {
      // Larger than any datagram ENet takes: dropped here, where ENet would
      // stop its whole read on it.
      ++counters_.oversizeDropped;
      continue;
    }
    ++counters_.datagramsRead;
    size_t at = 0;
    for (size_t i = 0; i < count && at < static_cast<size_t>(size); ++i) {
      const size_t part = std::min(pieces[i].dataLength, static_cast<size_t>(size) - at);
      std::memcpy(pieces[i].data, in.bytes + at, part);
      at += part;
    }
    FromSockaddr(in.from, from);
    return size;
  }
}

}  // namespace soccer

// ENet's own socket calls, which its host functions make through the
// dynamic linker: a program linking this layer answers them here, so an
// active batch on this thread takes the calls on its socket. ENet's other
// users (a host with no batch, another thread) get plain socket calls.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
  soccer::DatagramBatch* batch = soccer::DatagramBatch::Current();
  if (batch && address && batch->socket() == socket) return batch->Queue(*address, buffers, bufferCount);
  return soccer::SendDirect(socket, address, buffers, bufferCount);
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   size_t bufferCount) {
  soccer::DatagramBatch* batch = soccer::DatagramBatch::Current();
  if (batch && address && batch->socket() == socket) return batch->Receive(*address, buffers, bufferCount);
  return soccer::ReceiveDirect(socket, address, buffers, bufferCount);
}
