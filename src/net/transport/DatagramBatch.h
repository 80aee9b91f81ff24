#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct _ENetAddress;

namespace soccer {

// The socket calls of one ENet host, in batches. ENet writes each datagram
// with a call of its own and reads one per call; on a busy server most of
// its time went into those calls. While a batch is active on a thread
// (Scope), ENet's sends on its socket are copied into the batch and go out
// together with one sendmmsg at Send, and its reads are served from one
// recvmmsg of many datagrams. Outside a scope, and for other sockets, the
// calls go straight to the socket.
//
// A datagram for an address that already has one waiting in the batch is
// joined to it when both fit in one: ENet's header is a peer word and an
// optional send time, followed by whole commands, so the acknowledgements a
// poll writes and the data the flush after it writes for the same peer
// travel in one datagram, as ENet itself would have sent them had it known
// they were coming.
class DatagramBatch {
 public:
  struct Counters {
    uint64_t datagramsQueued = 0;   // datagrams ENet wrote while a batch was active
    uint64_t datagramsJoined = 0;   // of those, joined to one already waiting
    uint64_t datagramsSent = 0;     // datagrams the socket took
    uint64_t sendCalls = 0;         // sendmmsg calls
    uint64_t datagramsRead = 0;
    uint64_t readCalls = 0;         // recvmmsg calls that returned datagrams
    uint64_t oversizeDropped = 0;   // datagrams that did not fit a read slot
  };

  // `readSlots`: the most datagrams one read takes in.
  DatagramBatch(int socket, size_t readSlots);
  ~DatagramBatch();
  DatagramBatch(const DatagramBatch&) = delete;
  DatagramBatch& operator=(const DatagramBatch&) = delete;

  // Makes `batch` the one ENet's socket calls on this thread go through, for
  // the scope's life.
  class Scope {
   public:
    explicit Scope(DatagramBatch& batch);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    DatagramBatch* previous_;
  };
  static DatagramBatch* Current();

  int socket() const { return socket_; }
  // Copies one datagram of `count` pieces in (ENet's buffers are reused or
  // freed once it returns). The size, as a send returns it.
  int Queue(const _ENetAddress& to, const void* buffers, size_t count);
  // Writes every waiting datagram; what the socket refuses is lost, as a
  // datagram the network drops.
  void Send();
  // One datagram into ENet's buffers, reading the socket when none is left
  // from the last read: its size, 0 when none has come, -1 on an error.
  int Receive(_ENetAddress& from, void* buffers, size_t count);
  // Datagrams read from the socket and not handed to ENet yet.
  bool HasUnread() const { return nextUnread_ < readCount_; }
  bool HasQueued() const { return queued_ != 0; }
  const Counters& counters() const { return counters_; }

  // Largest datagram ENet writes or takes (its protocol's maximum MTU).
  static constexpr size_t kMaxDatagram = 4096;
  // A joined datagram stays within ENet's default MTU, which no link of
  // ours raises.
  static constexpr size_t kMaxJoined = 1400;
  // Datagrams written in one sendmmsg at most; a fuller batch is sent early.
  static constexpr size_t kMaxQueued = 1024;

 private:
  struct Outgoing {
    sockaddr_in to{};
    size_t size = 0;
    uint8_t bytes[kMaxDatagram];
  };
  struct Incoming {
    sockaddr_in from{};
    uint8_t bytes[kMaxDatagram];
  };
  bool Join(Outgoing& waiting, const uint8_t* data, size_t size);
  size_t ReadSocket();

  int socket_;
  std::vector<std::unique_ptr<Outgoing>> outgoing_;  // grown as a batch needs; the first queued_ are waiting
  size_t queued_ = 0;
  std::unordered_map<uint64_t, size_t> lastByAddress_;  // the newest waiting datagram for each address
  std::vector<Incoming> incoming_;
  std::vector<int> incomingSizes_;
  size_t readCount_ = 0;
  size_t nextUnread_ = 0;
  bool lastReadShort_ = false;
  // The system's message headers, kept so a call allocates nothing.
  std::vector<mmsghdr> sendHeaders_, readHeaders_;
  std::vector<iovec> sendPieces_, readPieces_;
  Counters counters_;
};

}  // namespace soccer
