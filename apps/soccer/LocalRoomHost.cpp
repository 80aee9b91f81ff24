#include "LocalRoomHost.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

#include "net/transport/EnetTransport.h"
#include "server/RoomServer.h"

namespace soccer {

namespace {
// The longest the server's thread sleeps between looks at its stop flag.
constexpr double kMostWait = 0.05;
}  // namespace

LocalRoomHost::LocalRoomHost() = default;

LocalRoomHost::~LocalRoomHost() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // The server says goodbye through the transport, so it goes first.
  server_.reset();
  transport_.reset();
}

std::string LocalRoomHost::LanAddress() {
  ifaddrs* list = nullptr;
  std::string found = "127.0.0.1";
  if (::getifaddrs(&list) != 0) return found;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      found = text;
      break;
    }
  }
  ::freeifaddrs(list);
  return found;
}

bool LocalRoomHost::Start(std::string& error) {
  if (Running()) return true;
  std::string lastError;
  for (int i = 0; i < kPortsTried && !transport_; ++i) {
    const auto port = static_cast<uint16_t>(kFirstPort + i);
    transport_ = EnetTransport::Listen("0.0.0.0", port, EnetServerLimits{}, lastError);
    if (transport_) port_ = port;
  }
  if (!transport_) {
    error = "no free UDP port from " + std::to_string(kFirstPort) + " to " +
            std::to_string(kFirstPort + kPortsTried - 1) + " (" + lastError + ")";
    return false;
  }
  lanAddress_ = LanAddress();
  server_ = std::make_unique<RoomServer>(*transport_);
  // The player's terminal hears of the server's trouble, not of every
  // connection that comes and goes.
  server_->log().SetEchoLevel(LogLevel::Warning);
  // From here on only the server's thread touches the server and its transport.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void LocalRoomHost::Serve() {
  while (!stop_.load(std::memory_order_relaxed)) {
    server_->Update();
    // Woken by a datagram or the next tick, and never so late that a stop waits.
    transport_->WaitForTraffic(std::min(kMostWait, server_->NextDue() - transport_->Now()));
  }
}

std::string LocalRoomHost::ShownAddress() const { return lanAddress_ + ":" + std::to_string(port_); }

std::string LocalRoomHost::JoinAddress() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace soccer
