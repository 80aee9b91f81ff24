#pragma once

// A bad network between two namespaces: a UDP relay that takes each
// client's datagrams in the clients' namespace and sends them on to the
// server from a socket of its own in the server's namespace, and the
// answers back. Each direction has its own delay, jitter and loss, drawn
// for every datagram on its own, so jitter reorders datagrams as a real
// link does; a client's traffic can also be cut both ways for a while (an
// outage). The server sees one address per client, as it would behind a
// router.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

#include "NetNamespace.h"

namespace soccer::e2e {

struct LinkFaults {
  double delayMs = 0.0;   // one way
  double jitterMs = 0.0;  // each datagram's delay is delayMs ± jitterMs, uniform
  double loss = 0.0;      // chance each datagram is dropped, 0 … 1
};

class FaultRelay {
 public:
  using Clock = std::chrono::steady_clock;

  // Listens on 127.0.0.1:Port() inside `clients`; forwards to
  // 127.0.0.1:serverPort inside `server`.
  FaultRelay(const NetNamespace& clients, const NetNamespace& server, uint16_t serverPort, uint64_t seed)
      : serverPort_(serverPort), random_(seed) {
    front_ = clients.Run([] { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); });
    sockaddr_in a = Loopback(0);
    if (front_ < 0 || ::bind(front_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    socklen_t len = sizeof a;
    ::getsockname(front_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, &server] {
      if (!server.Enter()) return;  // this thread's new sockets open on the server's side
      Loop();
    });
  }
  ~FaultRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const Client& c : clients_) ::close(c.back);
    if (front_ >= 0) ::close(front_);
  }
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  uint16_t Port() const { return port_; }

  // up: client to server; down: server to client.
  void SetFaults(const LinkFaults& up, const LinkFaults& down) {
    std::lock_guard lock(mutex_);
    up_ = up;
    down_ = down;
  }
  // Drops everything to and from the client-th client to have sent (0 …)
  // for the given time, starting now.
  void Cut(size_t client, double seconds) {
    std::lock_guard lock(mutex_);
    cuts_.push_back({client, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(seconds))});
  }
  // Cuts the client-th client's traffic for the given time from the moment
  // the server's afterDown-th datagram to it has passed: only what the
  // client sends (the answers to that datagram and all after it), or both
  // ways.
  void CutAfterDown(size_t client, size_t afterDown, double seconds, bool upOnly) {
    std::lock_guard lock(mutex_);
    laterCuts_.push_back({client, afterDown, seconds, upOnly});
  }
  size_t Clients() {
    std::lock_guard lock(mutex_);
    return clients_.size();
  }
  uint64_t Forwarded() const { return forwarded_; }
  // UDP payload bytes passed on (ENet's packets whole), client to server and back.
  uint64_t BytesUp() const { return bytesUp_; }
  uint64_t BytesDown() const { return bytesDown_; }
  uint64_t Dropped() const { return dropped_; }

 private:
  struct Client {
    sockaddr_in address{};
    int back = -1;  // its socket towards the server
  };
  struct Pending {
    Clock::time_point at;
    uint64_t order;
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    bool up;
    bool operator>(const Pending& o) const { return at != o.at ? at > o.at : order > o.order; }
  };
  struct CutUntil {
    size_t client;
    Clock::time_point until;
    bool upOnly = false;
  };
  struct LaterCut {
    size_t client, afterDown;
    double seconds;
    bool upOnly;
  };

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }

  bool IsCut(size_t client, bool up, Clock::time_point now) {
    for (const CutUntil& c : cuts_)
      if (c.client == client && (up || !c.upOnly) && now < c.until) return true;
    return false;
  }

  // Under the lock: queues the datagram, or drops it.
  void Offer(size_t client, bool up, int socket, const sockaddr_in& to, const uint8_t* data, size_t size) {
    const Clock::time_point now = Clock::now();
    const LinkFaults& f = up ? up_ : down_;
    const bool drop = IsCut(client, up, now) || std::uniform_real_distribution<double>(0.0, 1.0)(random_) < f.loss;
    if (!up) {  // the cut starts after this datagram, whether it passes or not
      if (downSeen_.size() <= client) downSeen_.resize(client + 1, 0);
      const size_t seen = ++downSeen_[client];
      for (const LaterCut& c : laterCuts_)
        if (c.client == client && c.afterDown == seen)
          cuts_.push_back(
              {client, now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c.seconds)),
               c.upOnly});
    }
    if (drop) {
      ++dropped_;
      return;
    }
    const double ms =
        std::max(0.0, f.delayMs + std::uniform_real_distribution<double>(-f.jitterMs, f.jitterMs)(random_));
    queue_.push({now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)),
                 order_++, socket, to, std::vector<uint8_t>(data, data + size), up});
  }

  void Loop() {
    uint8_t buffer[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      {
        std::lock_guard lock(mutex_);
        for (const Client& c : clients_) fds.push_back({c.back, POLLIN, 0});
      }
      int waitMs = 5;
      {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.top().at - Clock::now());
          waitMs = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 5));
        }
      }
      ::poll(fds.data(), fds.size(), waitMs);
      std::lock_guard lock(mutex_);
      if (fds[0].revents & POLLIN) {
        for (;;) {
          sockaddr_in from{};
          socklen_t len = sizeof from;
          const ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
          if (n < 0) break;
          size_t index = 0;
          while (index < clients_.size() && (clients_[index].address.sin_port != from.sin_port ||
                                             clients_[index].address.sin_addr.s_addr != from.sin_addr.s_addr))
            ++index;
          if (index == clients_.size()) {
            Client c;
            c.address = from;
            c.back = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in any = Loopback(0);
            if (c.back < 0 || ::bind(c.back, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) continue;
            clients_.push_back(c);
          }
          Offer(index, true, clients_[index].back, Loopback(serverPort_), buffer, static_cast<size_t>(n));
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        const size_t index = i - 1;
        for (;;) {
          const ssize_t n = ::recv(clients_[index].back, buffer, sizeof buffer, 0);
          if (n < 0) break;
          Offer(index, false, front_, clients_[index].address, buffer, static_cast<size_t>(n));
        }
      }
      const Clock::time_point now = Clock::now();
      while (!queue_.empty() && queue_.top().at <= now) {
        const Pending& p = queue_.top();
        ::sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        ++forwarded_;
        (p.up ? bytesUp_ : bytesDown_) += p.bytes.size();
        queue_.pop();
      }
    }
  }

  uint16_t serverPort_;
  uint16_t port_ = 0;
  int front_ = -1;
  std::mt19937_64 random_;
  std::mutex mutex_;
  LinkFaults up_, down_;
  std::vector<CutUntil> cuts_;
  std::vector<LaterCut> laterCuts_;
  std::vector<size_t> downSeen_;  // by client: datagrams the server sent it
  std::vector<Client> clients_;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue_;
  uint64_t order_ = 0;
  std::atomic<uint64_t> forwarded_{0}, dropped_{0}, bytesUp_{0}, bytesDown_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace soccer::e2e
