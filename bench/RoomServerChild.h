#pragma once

// The room server in a process of its own for the networking benchmarks,
// so its CPU time is the kernel's account of that process alone.

#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>

#include "net/transport/EnetTransport.h"
#include "server/RoomServer.h"
#include "server/ServerLoop.h"

namespace soccer {

// SOCCER_BENCH_SERVER_CPU=N pins the server process to core N, so its
// figures are those of one core that the clients (pinned elsewhere with
// taskset, or left to the scheduler) do not share. Unset: not pinned.
inline void PinServerFromEnvironment() {
  const char* cpu = std::getenv("SOCCER_BENCH_SERVER_CPU");
  if (!cpu || !*cpu) return;
  char* end = nullptr;
  const long n = std::strtol(cpu, &end, 10);
  if (*end != '\0' || n < 0 || n >= CPU_SETSIZE) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(static_cast<int>(n), &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

// Forks the server on the first free port from `firstPort` on; `port` is 0
// when none was. `tickLoop` runs the loop soccer-server had before it
// forwarded as packets arrive: one Update a tick. SIGTERM ends the child.
inline pid_t ForkRoomServer(bool tickLoop, const EnetServerLimits& limits, uint16_t firstPort, uint16_t& port) {
  port = 0;
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    PinServerFromEnvironment();
    std::string error;
    std::unique_ptr<EnetTransport> transport;
    uint16_t p = firstPort;
    for (; p < firstPort + 100 && !transport; ++p) transport = EnetTransport::Listen("127.0.0.1", p, limits, error);
    const uint16_t got = transport ? static_cast<uint16_t>(p - 1) : 0;
    (void)!::write(ready[1], &got, sizeof got);
    if (!transport) ::_exit(1);
    RoomServer server(*transport);
    server.log().SetEcho(false);
    std::signal(SIGTERM, [](int) { ::_exit(0); });
    if (tickLoop) {
      auto next = std::chrono::steady_clock::now();
      for (;;) {
        server.Update();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
    }
    static volatile std::sig_atomic_t never = 0;
    ServerLoop(server, *transport).Run(never);
    ::_exit(0);
  }
  ::close(ready[1]);
  if (child < 0 || ::read(ready[0], &port, sizeof port) != sizeof port) port = 0;
  ::close(ready[0]);
  return child;
}

// User and system CPU seconds of a process so far, from the kernel's account.
inline double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t paren = s.rfind(')');
  if (paren == std::string::npos) return 0.0;
  std::istringstream rest(s.substr(paren + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline void StopRoomServer(pid_t child) {
  if (child <= 0) return;
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}

}  // namespace soccer
