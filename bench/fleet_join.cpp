// How long a join takes when the fleet's directory routes it, against the
// same join made directly, on loopback with a real redis-server.
//
//   BM_DirectJoin       the player asks the server hosting the room
//   BM_RoutedRoomJoin   the player asks another server: it claims the name
//                       in Redis, finds it held, answers with a redirect,
//                       and the client joins the host
//   BM_RoutedQuickJoin  a quick match asked of another server, which finds
//                       the host's open room in its view of the directory
//
// Each iteration is one join, from SessionClient::Start to JoinAccepted on
// a fresh connection; the player then leaves. Figures: p50_ms, p99_ms of
// the iterations. Both servers run in this process (threads of their own,
// each with its directory worker); redis-server is started on a free port
// in a temporary folder. Pin it with `taskset -c 13`.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "net/SessionClient.h"
#include "net/protocol/Limits.h"
#include "net/transport/EnetTransport.h"
#include "server/RedisDirectory.h"
#include "server/RoomServer.h"
#include "server/ServerLoop.h"

extern char** environ;

namespace soccer {
namespace {

double Clock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

JoinRequestMsg Join(JoinMode mode, std::string name) {
  JoinRequestMsg j;
  j.magic = netlimits::kProtocolMagic;
  j.protocolVersion = netlimits::kProtocolVersion;
  j.region = "eu";
  j.appVersion = "bench";
  j.mode = mode;
  j.sessionName = std::move(name);
  j.maxPlayers = 16;
  return j;
}

// A room server on its own thread, in the fleet.
struct FleetMember {
  FleetMember(uint16_t firstPort, int redisPort) {
    std::string error;
    for (uint16_t p = firstPort; p < firstPort + 200 && !transport; ++p) {
      transport = EnetTransport::Listen("127.0.0.1", p, {}, error);
      port = p;
    }
    if (!transport) return;
    directory = std::make_unique<RedisDirectory>(RedisDirectory::Endpoint{"127.0.0.1", redisPort},
                                                 RedisDirectory::NewServerId());
    RoomServerSettings settings;
    settings.publicAddress = Address();
    server = std::make_unique<RoomServer>(*transport, settings, directory.get());
    server->log().SetEcho(false);
    thread = std::thread([this] { ServerLoop(*server, *transport).Run(stop); });
  }
  ~FleetMember() {
    stop = 1;
    if (thread.joinable()) thread.join();
    server.reset();
    directory.reset();
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

  std::unique_ptr<EnetTransport> transport;
  std::unique_ptr<RedisDirectory> directory;
  std::unique_ptr<RoomServer> server;
  uint16_t port = 0;
  volatile std::sig_atomic_t stop = 0;
  std::thread thread;
};

struct Redis {
  Redis() {
    dir = std::filesystem::temp_directory_path() / ("soccer-bench-fleet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    port = 20000 + ::getpid() % 20000;
    std::vector<std::string> args = {"/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--dir", dir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Redis() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  int port = 0;
  pid_t pid = -1;
};

// One join to `address`; seconds from start to accepted, or a negative on failure.
double TimeJoin(const std::string& address, JoinRequestMsg join, Log& log) {
  std::string error;
  SessionClient client(EnetTransport::Client(error), log);
  std::vector<Message> in;
  const double start = Clock();
  client.Start(address, std::move(join), 10.0);
  // A short nap between polls leaves the core to the servers when all share one.
  while (client.GetPhase() == SessionClient::Phase::Connecting ||
         client.GetPhase() == SessionClient::Phase::Joining) {
    client.Poll(in);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  const double took = Clock() - start;
  const bool ok = client.GetPhase() == SessionClient::Phase::Joined;
  if (!ok) log.Error("join to " + address + " failed: " + std::string(ToString(client.Failure())));
  client.Leave();
  return ok ? took : -1.0;
}

void Report(benchmark::State& state, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
  state.counters["p50_ms"] = at(0.50) * 1000.0;
  state.counters["p99_ms"] = at(0.99) * 1000.0;
}

enum class Route { Direct, Room, Quick };

void RunJoins(benchmark::State& state, Route route) {
  Redis redis;
  Log log("bench");
  log.SetEchoLevel(LogLevel::Warning);
  FleetMember host(31000 + ::getpid() % 1000, redis.port);
  FleetMember other(host.port + 1, redis.port);
  if (!host.server || !other.server) {
    state.SkipWithError("no port for the servers");
    return;
  }
  // Both in the directory before the first join (the servers' own threads
  // own them: only the directories, which lock, are asked from here).
  double deadline = Clock() + 15.0;
  while (Clock() < deadline && !(host.directory->Healthy() && other.directory->Healthy()))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A player keeps the room open on the host for the whole run.
  std::string error;
  SessionClient keeper(EnetTransport::Client(error), log);
  JoinRequestMsg hub = Join(JoinMode::Room, "Hub");
  hub.redirected = true;  // made on the host, whatever the loads say
  keeper.Start(host.Address(), hub, 10.0);
  std::vector<Message> in;
  // ... and the other server has the host's room in its view.
  deadline = Clock() + 15.0;
  while (Clock() < deadline) {
    keeper.Poll(in);
    in.clear();
    bool seen = false;
    for (const FleetServer& s : other.directory->View().servers)
      for (const ListedSession& l : s.listed) seen = seen || (l.name == "Hub" && s.address == host.Address());
    if (keeper.GetPhase() == SessionClient::Phase::Joined && seen) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (keeper.GetPhase() != SessionClient::Phase::Joined) {
    state.SkipWithError("the room was never made (is redis-server installed?)");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const double took = route == Route::Direct  ? TimeJoin(host.Address(), Join(JoinMode::Room, "Hub"), log)
                        : route == Route::Room ? TimeJoin(other.Address(), Join(JoinMode::Room, "Hub"), log)
                                               : TimeJoin(other.Address(), Join(JoinMode::QuickMatch, "q"), log);
    if (took < 0) {
      state.SkipWithError("a join failed");
      break;
    }
    samples.push_back(took);
    keeper.Poll(in);
    in.clear();
  }
  Report(state, std::move(samples));
  keeper.Leave();
}

void BM_DirectJoin(benchmark::State& state) { RunJoins(state, Route::Direct); }
void BM_RoutedRoomJoin(benchmark::State& state) { RunJoins(state, Route::Room); }
void BM_RoutedQuickJoin(benchmark::State& state) { RunJoins(state, Route::Quick); }

BENCHMARK(BM_DirectJoin)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_RoutedRoomJoin)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_RoutedQuickJoin)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
