// Bytes a second per client in a real six-player room: soccer-server and
// six `soccer --headless --autopilot` clients in one public room. Once the
// match is under way the server's own counters (its status: message bytes
// of every message each way) are sampled every second for the measured span
// and averaged.
//
// Where network namespaces can be made (root), the server runs in one and
// the clients in another, joined by the test relay with a clean link, which
// also counts the UDP payload (ENet's packets whole) each way; otherwise
// everything runs on loopback and only the server's counters are shown.
//
//   down_B/s, up_B/s            per client, as the server counts them (message
//                               bytes: ENet's headers and UDP/IP not included)
//   down_max_B/s                the highest one-second sample
//   wire_down_B/s, wire_up_B/s  per client, UDP payload through the relay

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/e2e/FaultRelay.h"
#include "../tests/e2e/NetNamespace.h"

extern char** environ;

namespace {

constexpr int kClients = 6;
constexpr int kWarmupSeconds = 15;  // joins, team choice, the first kick-off
constexpr int kMeasuredSeconds = 20;

std::filesystem::path BinaryDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

uint16_t FreeUdpPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WaitForText(const std::filesystem::path& file, const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ReadFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The room's session entry from `soccer-server status`, or null.
nlohmann::json RoomStatus(const std::string& address) {
  const std::string command = (BinaryDir() / "soccer-server").string() + " status --address " + address;
  std::string out;
  if (FILE* f = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) out.append(buffer, n);
    ::pclose(f);
  }
  const nlohmann::json status = nlohmann::json::parse(out, nullptr, false);
  if (status.is_discarded()) return nullptr;
  for (const auto& region : status.value("regions", nlohmann::json::array()))
    for (const auto& session : region.value("sessions", nlohmann::json::array()))
      if (session.value("name", "") == "bench-bandwidth") return session;
  return nullptr;
}

void BM_AutopilotRoomOverUdp(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("soccer-bench-bandwidth-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  soccer::e2e::NetNamespace serverNet, clientNet;
  const bool split = serverNet.Ok() && clientNet.Ok();
  const auto inServerNet = [&](auto f) { return split ? serverNet.Run(f) : f(); };
  const auto inClientNet = [&](auto f) { return split ? clientNet.Run(f) : f(); };
  const uint16_t port = inServerNet([] { return FreeUdpPort(); });
  const std::string serverAddress = "127.0.0.1:" + std::to_string(port);
  for (auto _ : state) {
    const pid_t server = inServerNet([&] {
      return Spawn({(BinaryDir() / "soccer-server").string(), "--port", std::to_string(port)}, dir / "server.out");
    });
    std::vector<pid_t> clients;
    const auto cleanup = [&] {
      for (pid_t c : clients) Stop(c);
      Stop(server);
    };
    if (!WaitForText(dir / "server.out", "serving", 10.0)) {
      cleanup();
      state.SkipWithError("soccer-server did not start");
      return;
    }
    std::unique_ptr<soccer::e2e::FaultRelay> relay;
    if (split) relay = std::make_unique<soccer::e2e::FaultRelay>(clientNet, serverNet, port, 1);
    const std::string address = relay ? "127.0.0.1:" + std::to_string(relay->Port()) : serverAddress;
    const int seconds = kWarmupSeconds + kMeasuredSeconds + 30;
    for (int i = 0; i < kClients; ++i) {
      const std::string n = std::to_string(i);
      const auto trace = dir / ("c" + n + ".jsonl");
      clients.push_back(inClientNet([&] {
        return Spawn({(BinaryDir() / "soccer").string(), "--headless", "--mode", "public", "--room", "bench-bandwidth",
                      "--region", "asia", "--server", address, "--name", "B" + n, "--autopilot", "--seconds",
                      std::to_string(seconds), "--seed", std::to_string(i + 1), "--trace", trace.string(),
                      "--data-dir", (dir / ("data" + n)).string()},
                     dir / ("c" + n + ".out"));
      }));
      if (!WaitForText(trace, "\"ev\":\"session\"", 20.0)) {
        cleanup();
        state.SkipWithError("a client did not join");
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(kWarmupSeconds));
    double down = 0.0, up = 0.0, downMax = 0.0;
    int samples = 0;
    const uint64_t wireDown0 = relay ? relay->BytesDown() : 0, wireUp0 = relay ? relay->BytesUp() : 0;
    const auto measured0 = std::chrono::steady_clock::now();
    for (int s = 0; s < kMeasuredSeconds; ++s) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const nlohmann::json room = inServerNet([&] { return RoomStatus(serverAddress); });
      if (room.is_null() || room.value("players", 0) != kClients) continue;
      const double d = room.value("downBytesPerSecond", 0.0);
      down += d;
      up += room.value("upBytesPerSecond", 0.0);
      downMax = std::max(downMax, d);
      ++samples;
    }
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - measured0).count();
    if (relay) {
      state.counters["wire_down_B/s"] = static_cast<double>(relay->BytesDown() - wireDown0) / span / kClients;
      state.counters["wire_up_B/s"] = static_cast<double>(relay->BytesUp() - wireUp0) / span / kClients;
    }
    cleanup();
    if (samples < kMeasuredSeconds / 2) {
      state.SkipWithError("the room did not stay whole while measured");
      return;
    }
    state.counters["down_B/s"] = down / samples;
    state.counters["up_B/s"] = up / samples;
    state.counters["down_max_B/s"] = downMax;
    state.counters["samples"] = samples;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutopilotRoomOverUdp)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
