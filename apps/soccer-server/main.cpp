// soccer-server: the room server. Argument parsing and wiring only; the
// server itself is src/server.
//
//   soccer-server [--bind 127.0.0.1] [--port 27015] [--regions asia,us,eu,sa]
//                 [--directory redis://HOST:PORT --public-address HOST:PORT] [--max-sessions N]
//                 [--metrics-port P] [--agones] [--admin-token-file FILE]
//   soccer-server status [--address 127.0.0.1:27015] [--timeout 3]
//   soccer-server drain [--address 127.0.0.1:27015] [--admin-token-file FILE]
//
// SIGTERM drains (no new sessions, running ones play to their end, then the
// server exits); SIGINT stops at once.

#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/Limits.h"
#include "net/transport/EnetTransport.h"
#include "server/RedisDirectory.h"
#include "server/RoomServer.h"
#include "server/ServerLoop.h"
#include "server/ServerOps.h"
#include "server/StatusJson.h"

namespace {

// The command line leads to one of three paths: Serve runs the room server until a signal ends its
// loop, while Status and Drain act as short-lived clients that send one request through Ask and
// print the reply. The signal handlers do nothing but set these two flags; Serve hands both to the
// server loop, which is where the stopping happens. Serve completes each setup step that can fail
// before it announces that it is serving. In all three paths a failure is written to standard
// error and becomes exit code 1.
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gDrain = 0;
void OnStopSignal(int) { gStop = 1; }
void OnDrainSignal(int) { gDrain = 1; }

// Operations: metrics, the orchestrator, the admin token for drains.
struct OpsOptions {
  // The command line sets only the metrics port and the Agones flag in here. Serve adds the bind
  // address and the regions to its own copy, since those come from the general options.
  soccer::ServerOps::Options services;
  std::string adminTokenFile;
};

// The admin token from its file: surrounding white space is not part of it.
// It is kept in memory only and never printed.
std::optional<std::string> ReadAdminToken(const std::string& file, const char* who) {
  std::ifstream in(file, std::ios::binary);
  // An unreadable file gives nullopt, as does a token of the wrong length. The message has been
  // printed by then, so callers just exit with 1.
  if (!in) {
    std::cerr << who << ": cannot read the admin token file " << file << "\n";
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string token = ss.str();
  const size_t first = token.find_first_not_of(" \t\r\n");
  const size_t last = token.find_last_not_of(" \t\r\n");
  // A file of nothing but white space has no first character to find, so it becomes an empty token
  // instead of reaching substr with npos. Otherwise both ends are inclusive: for two spaces, "abc"
  // and a newline, first is 2 and last is 4, so 3 characters are taken from position 2.
  token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
  // The length is checked after trimming, so a trailing newline does not count towards it and an
  // all-blank file is refused here as too short. The message names the file and the limits, not
  // the token.
  if (token.size() < 16 || token.size() > soccer::netlimits::kMaxAdminTokenBytes) {
    std::cerr << who << ": the admin token in " << file << " must be 16 to "
              << soccer::netlimits::kMaxAdminTokenBytes << " bytes\n";
    return std::nullopt;
  }
  return token;
}

// A fleet's settings: without a directory the server stands alone.
struct FleetOptions {
  std::string directory;
  std::string publicAddress;
  // The default is read from RoomServerSettings, so leaving out --max-sessions keeps the server's
  // own limit without a second copy of the number here.
  size_t maxSessions = soccer::RoomServerSettings{}.maxSessions;
};

int Serve(const std::string& bind, uint16_t port, const std::vector<std::string>& regions, int tickRate,
          const soccer::EnetServerLimits& limits, const FleetOptions& fleet,
          const OpsOptions& ops) {
  // This stays null for a server that stands alone, and the room server is then given a null
  // directory. It is declared before the server, so it is destroyed after it.
  std::unique_ptr<soccer::RedisDirectory> directory;
  if (!fleet.directory.empty()) {
    std::string error;
    // The URL is parsed before the UDP port is opened, so a mistyped --directory ends the program
    // without having taken the port.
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
  // Operations: the admin token, metrics, the orchestrator; SIGTERM drains.
  if (!ops.adminTokenFile.empty()) {
    auto token = ReadAdminToken(ops.adminTokenFile, "soccer-server");
    if (!token) return 1;
    settings.adminToken = std::move(*token);
  }
  // The options arrive as const, so a copy takes the bind address and the regions. The metrics
  // port thus opens on the same interface as the game port.
  soccer::ServerOps::Options services = ops.services;
  services.bind = bind;
  services.regions = regions;
  const auto operations = soccer::ServerOps::Start(services, error);
  if (!operations) {
    std::cerr << "soccer-server: " << error << "\n";
    return 1;
  }
  // Until these lines run, either signal has its default effect and ends the process, so a setup
  // that hangs can still be interrupted. Afterwards a signal only sets its flag, and one that
  // comes before the loop starts is kept, because nothing clears the flag.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnDrainSignal);
  if (!operations->MetricsUrl().empty()) std::cout << "soccer-server: metrics on " << operations->MetricsUrl() << "\n";

  // The server holds on to the transport and the directory, so it must stay declared below both:
  // locals are destroyed in reverse order, and the server has to go first.
  soccer::RoomServer server(*transport, settings, directory.get());
  std::string list;
  for (const auto& r : regions) list += (list.empty() ? "" : ", ") + r;
  std::cout << "soccer-server: serving " << list << " on UDP " << bind << ":" << port;
  if (directory)
    std::cout << " in the fleet of " << fleet.directory << " as " << directory->ServerId() << " ("
              << settings.publicAddress << ")";
  std::cout << std::endl;
  soccer::ServerLoop loop(server, *transport);
  // The callback captures by reference. That holds because the operations and the server are both
  // declared before the loop and outlive it.
  loop.OnWake([&] { operations->Service(server); });
  loop.Run(gStop, gDrain);
  // This runs once the loop has returned, so the orchestrator hears of the shutdown after serving
  // is over. A failure here is only reported; the exit code stays 0.
  if (!operations->Finish()) std::cerr << "soccer-server: the orchestrator was not told of the shutdown\n";
  std::cout << "soccer-server: " << (server.Drained() ? "drained and stopped" : "stopped") << std::endl;
  return 0;
}

// Sends one request to a server and waits for the answer of type `T`.
template <class T>
std::optional<T> Ask(const std::string& address, double timeout, const soccer::Message& request, const char* who) {
  std::string error;
  auto transport = soccer::EnetTransport::Client(error);
  if (!transport) {
    std::cerr << who << ": " << error << "\n";
    return std::nullopt;
  }
  const soccer::ConnectionId c = transport->Connect(address);
  if (c == soccer::kNoConnection) {
    std::cerr << who << ": not an address: " << address << "\n";
    return std::nullopt;
  }
  // One deadline, on the transport's own clock, covers both the handshake and the wait for the
  // answer. With a timeout of 3, a connection made after 2 seconds leaves 1 second for the reply.
  const double end = transport->Now() + timeout;
  std::vector<soccer::TransportEvent> events;
  while (transport->Now() < end) {
    events.clear();
    transport->Poll(events);
    for (auto& e : events) {
      if (e.type == soccer::TransportEvent::Type::Connected) {
        // The request has to wait for the Connected event, since there is no established
        // connection to carry it before that. The flush sends it now instead of leaving it queued
        // until a later poll.
        transport->Send(c, soccer::Channel::Reliable, soccer::MessageCodec::Encode(request));
        transport->Flush();
      } else if (e.type == soccer::TransportEvent::Type::Disconnected) {
        // A disconnect before the reply ends the wait at once, so a refused connection need not
        // use up the whole timeout.
        std::cerr << who << ": no server at " << address << "\n";
        return std::nullopt;
      } else if (auto m = soccer::MessageCodec::Decode(e.data)) {
        // Messages of another type are passed over, as is data that does not decode, and the loop
        // goes on waiting for a `T`.
        if (auto* reply = std::get_if<T>(&*m)) {
          T out = std::move(*reply);
          // The goodbye is queued and then flushed because the transport is destroyed on return,
          // with no later poll to send it.
          transport->Disconnect(c);
          transport->Flush();
          return out;
        }
      }
    }
    // The wait is capped at 10 ms so that the deadline is looked at often even when no traffic
    // arrives.
    transport->WaitForTraffic(0.01);
  }
  std::cerr << who << ": no answer from " << address << "\n";
  return std::nullopt;
}

int Drain(const std::string& address, double timeout, const std::string& tokenFile) {
  const char* who = "soccer-server drain";
  soccer::DrainRequestMsg request;
  // Without a token file the request goes out with its default token, and the server decides: its
  // reply tells a missing admin token on its side from a wrong one.
  if (!tokenFile.empty()) {
    auto token = ReadAdminToken(tokenFile, who);
    if (!token) return 1;
    request.token = std::move(*token);
  }
  const auto reply = Ask<soccer::DrainReplyMsg>(address, timeout, request, who);
  if (!reply) return 1;
  switch (reply->result) {
    case soccer::DrainResult::Accepted:
      std::cout << who << ": " << address << " is draining: no new sessions, it stops when its matches end"
                << std::endl;
      return 0;
    case soccer::DrainResult::NoAdminToken:
      std::cerr << who << ": refused: " << address << " takes no drain over the wire (it has no admin token)\n";
      return 1;
    case soccer::DrainResult::WrongToken:
      std::cerr << who << ": refused: wrong admin token\n";
      return 1;
  }
  // The switch has no default, so a result value outside the listed ones ends up here and counts
  // as a failure.
  return 1;
}

int Status(const std::string& address, double timeout) {
  const auto reply = Ask<soccer::StatusReplyMsg>(address, timeout, soccer::StatusRequestMsg{}, "soccer-server status");
  if (!reply) return 1;
  // Only the JSON goes to standard output; Ask writes its errors to standard error, so a script
  // can parse this output directly.
  std::cout << soccer::StatusToJson(*reply) << std::endl;
  return 0;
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
        // CLI11 takes an empty string from a check as success and any other text as the error. The
        // check sees each region after the split at commas, so "asia,,eu" is not judged as one
        // long name.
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
  // Both subcommands write into this address and timeout, so a changed default applies to status
  // and drain alike.
  std::string address = "127.0.0.1:27015";
  double timeout = 3.0;
  status->add_option("--address", address, "server to ask (host:port)")->capture_default_str();
  status->add_option("--timeout", timeout, "seconds to wait")->check(CLI::Range(0.1, 60.0));

  OpsOptions ops;
  app.add_option("--metrics-port", ops.services.metricsPort, "serve Prometheus metrics over HTTP on this TCP port of --bind")
      ->check(CLI::Range(1, 65535));
  app.add_flag("--agones", ops.services.agones,
               "report the lifecycle to the orchestrator's SDK sidecar (http://localhost:$AGONES_SDK_HTTP_PORT)");
  app.add_option("--admin-token-file", ops.adminTokenFile,
                 "file holding the admin token a drain over the wire must carry (16 to 128 bytes)")
      ->check(CLI::ExistingFile);
  CLI::App* drain = app.add_subcommand("drain", "ask a server to take no new sessions and stop when its matches end");
  // Kept apart from the server's own --admin-token-file: this one is the token to send, the other
  // is the token to demand.
  std::string drainTokenFile;
  drain->add_option("--address", address, "server to drain (host:port)")->capture_default_str();
  drain->add_option("--timeout", timeout, "seconds to wait")->check(CLI::Range(0.1, 60.0));
  drain->add_option("--admin-token-file", drainTokenFile, "file holding the server's admin token")
      ->check(CLI::ExistingFile);

  // The macro returns from main itself on a parse error or --help, so the lines below see only
  // options that passed their checks.
  CLI11_PARSE(app, argc, argv);
  if (*status) return Status(address, timeout);
  if (*drain) return Drain(address, timeout, drainTokenFile);
  return Serve(bind, port, regions, tickRate, limits, fleet, ops);
}
