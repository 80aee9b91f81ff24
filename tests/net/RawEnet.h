#pragma once

// A UDP socket that speaks just enough of the transport's handshake to act
// as a hostile host: it asks for cookies and sends ENet connect packets it
// never follows up, or plain junk, from a loopback address of its choosing.

#include <arpa/inet.h>
#include <enet/protocol.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace soccer::nettest {

class RawUdp {
 public:
  // Bound to `from` (any 127.x.y.z works on Linux) and a port of the kernel's choosing.
  explicit RawUdp(const std::string& from = "127.0.0.1") : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawUdp() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawUdp(const RawUdp&) = delete;
  RawUdp& operator=(const RawUdp&) = delete;

  bool Ok() const { return bound_; }
  int Fd() const { return fd_; }

  bool SendTo(uint16_t port, const void* data, size_t size) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    return ::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == static_cast<ssize_t>(size);
  }
  bool SendTo(uint16_t port, const std::vector<uint8_t>& d) const { return SendTo(port, d.data(), d.size()); }

  // The next datagram within `seconds`, if any.
  std::optional<std::vector<uint8_t>> Receive(double seconds) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000.0)) <= 0) return std::nullopt;
    std::vector<uint8_t> buffer(2048);
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }

  // The cookie the server at `port` gives this socket's address, as a real
  // client asks for it (docs/PROTOCOL.md, "Transport").
  std::optional<uint32_t> AskCookie(uint16_t port, double seconds = 2.0) const {
    std::vector<uint8_t> hello(32, 0);
    const uint8_t magic[4] = {0xFF, 0xEF, 'S', 'K'};
    std::memcpy(hello.data(), magic, 4);
    hello[4] = 1;
    for (int attempt = 0; attempt < 8; ++attempt) {
      SendTo(port, hello);
      for (auto reply = Receive(seconds / 8); reply; reply = Receive(0.0)) {
        const auto& r = *reply;
        if (r.size() == 12 && std::memcmp(r.data(), magic, 4) == 0 && r[4] == 2)
          return (uint32_t{r[8]} << 24) | (uint32_t{r[9]} << 16) | (uint32_t{r[10]} << 8) | uint32_t{r[11]};
      }
    }
    return std::nullopt;
  }

 private:
  int fd_;
  bool bound_ = false;
};

// ENet's connect packet as a client's first datagram: header with send time,
// one connect command carrying `cookie` as its user data.
inline std::vector<uint8_t> EnetConnectPacket(uint32_t cookie, uint32_t connectId) {
  struct {
    ENetProtocolHeader header;
    ENetProtocolConnect connect;
  } ENET_PACKED p{};
  p.header.peerID = htons(static_cast<uint16_t>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} | int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
  p.header.sentTime = htons(1);
  p.connect.header.command =
      static_cast<uint8_t>(int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
  p.connect.header.channelID = 0xFF;
  p.connect.header.reliableSequenceNumber = htons(1);
  p.connect.outgoingPeerID = htons(0);
  p.connect.mtu = htonl(1400);
  p.connect.windowSize = htonl(32768);
  p.connect.channelCount = htonl(3);
  p.connect.packetThrottleInterval = htonl(5000);
  p.connect.packetThrottleAcceleration = htonl(2);
  p.connect.packetThrottleDeceleration = htonl(2);
  p.connect.connectID = connectId;
  p.connect.data = htonl(cookie);
  std::vector<uint8_t> out(sizeof p);
  std::memcpy(out.data(), &p, sizeof p);
  return out;
}

}  // namespace soccer::nettest
