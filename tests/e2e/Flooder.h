#pragma once

// One hostile host on loopback for the flood tests: junk at a steady rate
// from 127.0.0.2, bounded in count and in time.

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "net/RawEnet.h"

namespace soccer::e2e {

inline double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// `rate` datagrams a second for `seconds` from 127.0.0.2, in batches of a
// hundred each millisecond: random bytes, ENet headers naming the first
// slots (the players') from the wrong address, connect packets without a
// cookie, and cookie requests. Returns how many went out.
inline uint64_t Flood(uint16_t port, int rate, double seconds, std::atomic<bool>& stop) {
  nettest::RawUdp attacker("127.0.0.2");
  if (!attacker.Ok()) return 0;
  std::mt19937 rng(11);
  constexpr int kBatch = 100;
  std::vector<std::vector<uint8_t>> datagrams(kBatch);
  std::vector<iovec> iov(kBatch);
  std::vector<mmsghdr> msgs(kBatch);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  uint64_t sent = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto total = static_cast<uint64_t>(rate * seconds);
  while (sent < total && !stop && SecondsSince(start) < seconds + 1.0) {
    for (int i = 0; i < kBatch; ++i) {
      std::vector<uint8_t>& d = datagrams[i];
      switch (i % 4) {
        case 0:
          d.resize(1 + rng() % 120);
          for (auto& b : d) b = static_cast<uint8_t>(rng());
          break;
        case 1:
          d.resize(12 + rng() % 60);
          for (auto& b : d) b = static_cast<uint8_t>(rng());
          d[0] = 0x80;
          d[1] = static_cast<uint8_t>(rng() % 8);
          break;
        case 2:
          d = nettest::EnetConnectPacket(static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng()));
          break;
        case 3:
          d.assign(32, 0);
          d[0] = 0xFF, d[1] = 0xEF, d[2] = 'S', d[3] = 'K', d[4] = 1;
          break;
      }
      iov[i] = {d.data(), d.size()};
      msgs[i] = {};
      msgs[i].msg_hdr.msg_name = &to;
      msgs[i].msg_hdr.msg_namelen = sizeof to;
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = ::sendmmsg(attacker.Fd(), msgs.data(), kBatch, 0);
    if (n > 0) sent += static_cast<uint64_t>(n);
    // Paced to the rate by the clock, not by the batches.
    const auto due = start + std::chrono::duration<double>(static_cast<double>(sent) / rate);
    std::this_thread::sleep_until(due);
  }
  return sent;
}

}  // namespace soccer::e2e
