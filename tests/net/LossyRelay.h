/*
 * A background thread owns the whole forwarding path: it polls one socket, tells the direction by
 * the sender's port, draws loss and delay, and parks survivors in a heap until they are due. The
 * constructor starts that thread and the destructor stops it, with the atomic stop flag as the one
 * value both sides change while it runs. Delays are in seconds and loss is a probability from 0 to
 * 1.
 */
#pragma once

// A UDP relay between one client and one server on loopback that loses and
// delays datagrams, each direction on its own. Delays are drawn per datagram
// but a datagram never overtakes the one before it in its direction: jitter
// as a queue on a real path makes it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace soccer::nettest {

class LossyRelay {
 public:
  LossyRelay(uint16_t serverPort, double loss, double minDelay, double maxDelay)
      : serverPort_(serverPort), loss_(loss), minDelay_(minDelay), maxDelay_(maxDelay) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The address was bound with port 0, so the system picked a free one; it has to be read back
    // before Port() can give it out.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    // The loop wakes from poll after 5 ms at most, so the join is short. The socket is closed
    // after it because the thread still uses the descriptor until then.
    thread_.join();
    ::close(fd_);
  }
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  uint16_t Port() const { return port_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Held {
    Clock::time_point due;
    sockaddr_in to;
    std::vector<uint8_t> data;
    uint64_t order;
    // With std::greater this puts the earliest due time on top. Equal times are common, since a
    // datagram held back takes its predecessor's time, and the arrival number then keeps them in
    // order.
    bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
  };

  void Run() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::priority_queue<Held, std::vector<Held>, std::greater<>> held;
    sockaddr_in client{};
    bool haveClient = false;
    Clock::time_point lastUp{}, lastDown{};
    uint64_t order = 0;
    std::vector<uint8_t> buffer(65536);
    // Bounded: a test never needs it longer than a minute.
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!stop_ && Clock::now() < end) {
      int wait = 5;
      if (!held.empty())
        wait = static_cast<int>(std::clamp<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(held.top().due - Clock::now()).count(), 0, 5));
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, wait) > 0) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n >= 0) {
          const bool fromServer = ntohs(from.sin_port) == serverPort_;
          // The first sender that is not the server becomes the client for good, and whatever
          // comes from the server goes to it.
          if (!fromServer && !haveClient) {
            client = from;
            haveClient = true;
          }
          sockaddr_in to = client;
          if (!fromServer) {
            to = {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(serverPort_);
          }
          // Draws lie in [0, 1), so a loss of 0 drops nothing and 1 drops everything.
          if ((fromServer ? haveClient : true) && unit(rng) >= loss_) {
            const double delay = minDelay_ + (maxDelay_ - minDelay_) * unit(rng);
            // If one datagram is due at 80 ms and the next draws 30 ms, the second is raised to 80
            // ms too.
            Clock::time_point& last = fromServer ? lastDown : lastUp;
            last = std::max(last, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(delay)));
            held.push({last, to, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), order++});
          }
        }
      }
      while (!held.empty() && held.top().due <= Clock::now()) {
        // The reference points into the heap, so the send has to come before the pop.
        const Held& h = held.top();
        ::sendto(fd_, h.data.data(), h.data.size(), 0, reinterpret_cast<const sockaddr*>(&h.to), sizeof h.to);
        held.pop();
      }
    }
  }

  uint16_t serverPort_;
  double loss_, minDelay_, maxDelay_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace soccer::nettest
