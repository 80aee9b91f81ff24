#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace soccer {

class EnetTransport;
class RoomServer;

// A room server inside the game's own process, for playing friends on the
// same network without running one by hand: it listens on every interface
// on the usual port (or the next free one) and runs on a thread of its own
// until the host is destroyed, which stops and joins it.
class LocalRoomHost {
 public:
  static constexpr uint16_t kFirstPort = 27015;
  static constexpr int kPortsTried = 32;

  LocalRoomHost();
  ~LocalRoomHost();
  LocalRoomHost(const LocalRoomHost&) = delete;
  LocalRoomHost& operator=(const LocalRoomHost&) = delete;

  // Binds and starts serving; false, with the reason, when no port of the
  // range could be had. Once started, later calls do nothing.
  bool Start(std::string& error);
  bool Running() const { return thread_.joinable(); }
  uint16_t Port() const { return port_; }
  // What others on the network connect to: this machine's first IPv4
  // address that is not loopback (127.0.0.1 when it has none), and the port.
  std::string ShownAddress() const;
  // What this game connects to.
  std::string JoinAddress() const;

  // The first up, non-loopback IPv4 address of this machine, or 127.0.0.1.
  static std::string LanAddress();

 private:
  void Serve();

  std::unique_ptr<EnetTransport> transport_;
  std::unique_ptr<RoomServer> server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  uint16_t port_ = 0;
  std::string lanAddress_;
};

}  // namespace soccer
