// soccer-server: the room server. Argument parsing and wiring only; the
// server itself is src/server.
//
//   soccer-server [--bind 127.0.0.1] [--port 27015] [--regions asia,us,eu,sa]
//                 [--directory redis://HOST:PORT --public-address HOST:PORT] [--max-sessions N]
//   soccer-server status [--address 127.0.0.1:27015] [--timeout 3]

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/Limits.h"
#include "net/transport/EnetTransport.h"
#include "server/RedisDirectory.h"
#include "server/RoomServer.h"
#include "server/ServerLoop.h"
#include "server/StatusJson.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// A fleet's settings: without a directory the server stands alone.
struct FleetOptions {
  std::string directory;
  std::string publicAddress;
  size_t maxSessions = soccer::RoomServerSettings{}.maxSessions;
};

int Serve(const std::string& bind, uint16_t port, const std::vector<std::string>& regions, int tickRate,
          const soccer::EnetServerLimits& limits, const FleetOptions& fleet) {
  std::unique_ptr<soccer::RedisDirectory> directory;
  if (!fleet.directory.empty()) {
    std::string error;
    auto endpoint = soccer::RedisDirectory::ParseUrl(fleet.directory, error);
    if (!endpoint) {
      std::cerr << "soccer-server: --directory: " << error << "\n";
      return 1;
    }
    directory = std::make_unique<soccer::RedisDirectory>(*endpoint, soccer::RedisDirectory::NewServerId());
  }
  std::string error;
  auto transport = soccer::EnetTransport::Listen(bind, port, limits, error);
  if (!transport) {
    std::cerr << "soccer-server: " << error << "\n";
    return 1;
  }
  soccer::RoomServerSettings settings;
  settings.regions = regions;
  settings.tickRate = tickRate;
  settings.maxSessions = fleet.maxSessions;
  settings.publicAddress =
      fleet.publicAddress.empty() ? bind + ":" + std::to_string(port) : fleet.publicAddress;
  soccer::RoomServer server(*transport, settings, directory.get());
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string list;
  for (const auto& r : regions) list += (list.empty() ? "" : ", ") + r;
  std::cout << "soccer-server: serving " << list << " on UDP " << bind << ":" << port;
  if (directory)
    std::cout << " in the fleet of " << fleet.directory << " as " << directory->ServerId() << " ("
              << settings.publicAddress << ")";
  std::cout << std::endl;
  soccer::ServerLoop(server, *transport).Run(gStop);
  std::cout << "soccer-server: stopped" << std::endl;
  return 0;
}

int Status(const std::string& address, double timeout) {
  std::string error;
  auto transport = soccer::EnetTransport::Client(error);
  if (!transport) {
    std::cerr << "soccer-server status: " << error << "\n";
    return 1;
  }
  const soccer::ConnectionId c = transport->Connect(address);
  if (c == soccer::kNoConnection) {
    std::cerr << "soccer-server status: not an address: " << address << "\n";
    return 1;
  }
  const double end = transport->Now() + timeout;
  std::vector<soccer::TransportEvent> events;
  while (transport->Now() < end) {
    events.clear();
    transport->Poll(events);
    for (auto& e : events) {
      if (e.type == soccer::TransportEvent::Type::Connected) {
        transport->Send(c, soccer::Channel::Reliable, soccer::MessageCodec::Encode(soccer::StatusRequestMsg{}));
        transport->Flush();
      } else if (e.type == soccer::TransportEvent::Type::Disconnected) {
        std::cerr << "soccer-server status: no server at " << address << "\n";
        return 1;
      } else if (auto m = soccer::MessageCodec::Decode(e.data)) {
        if (auto* reply = std::get_if<soccer::StatusReplyMsg>(&*m)) {
          std::cout << soccer::StatusToJson(*reply) << std::endl;
          transport->Disconnect(c);
          transport->Flush();
          return 0;
        }
      }
    }
    transport->WaitForTraffic(0.01);
  }
  std::cerr << "soccer-server status: no answer from " << address << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"soccer-server: the room server for online matches"};
  std::string bind = "127.0.0.1";
  uint16_t port = 27015;
  std::vector<std::string> regions = {"asia", "us", "eu", "sa"};
  int tickRate = 60;
  app.add_option("--bind", bind, "address to listen on")->capture_default_str();
  app.add_option("--port", port, "UDP port")->capture_default_str()->check(CLI::Range(1, 65535));
  app.add_option("--regions", regions, "region codes this server serves")
      ->delimiter(',')
      ->capture_default_str()
      ->check([](const std::string& r) {
        return r.empty() || r.size() > soccer::netlimits::kMaxRegionChars ? std::string("1 to 8 characters") : "";
      });
  app.add_option("--tick-rate", tickRate, "state relay ticks a second")->check(CLI::Range(1, 240));
  soccer::EnetServerLimits limits;
  app.add_option("--max-connections", limits.maxConnections, "connections in all")
      ->capture_default_str()
      ->check(CLI::Range(1, 4000));
  app.add_option("--max-per-address", limits.maxPerAddress, "connections from one IP address")
      ->capture_default_str()
      ->check(CLI::Range(1, 4000));
  app.add_option("--max-half-open-per-address", limits.maxHalfOpenPerAddress,
                 "handshakes under way from one IP address")
      ->capture_default_str()
      ->check(CLI::Range(1, 4000));

  FleetOptions fleet;
  app.add_option("--directory", fleet.directory, "the fleet's directory, redis://HOST:PORT (none: serve alone)");
  app.add_option("--public-address", fleet.publicAddress,
                 "address clients are sent to, HOST:PORT (default: --bind and --port)")
      ->check([](const std::string& a) {
        return a.empty() || a.size() > soccer::netlimits::kMaxAddressChars || a.find(':') == std::string::npos
                   ? std::string("HOST:PORT")
                   : "";
      });
  app.add_option("--max-sessions", fleet.maxSessions, "sessions this server hosts at most")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));

  CLI::App* status = app.add_subcommand("status", "print the server's regions and sessions as JSON");
  std::string address = "127.0.0.1:27015";
  double timeout = 3.0;
  status->add_option("--address", address, "server to ask (host:port)")->capture_default_str();
  status->add_option("--timeout", timeout, "seconds to wait")->check(CLI::Range(0.1, 60.0));

  CLI11_PARSE(app, argc, argv);
  if (*status) return Status(address, timeout);
  return Serve(bind, port, regions, tickRate, limits, fleet);
}
