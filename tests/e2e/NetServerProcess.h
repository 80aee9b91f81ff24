/*
 * Starts a server as a child process with its standard output on a pipe, and calls it ready once
 * the text "serving" has come through. The constructor picks a port, spawns the child and waits,
 * so a test checks Ready() before it uses Address(). Stop(), which the destructor also calls, ends
 * and reaps the child and keeps its exit code. A separate helper runs a shell command to its end.
 */
#pragma once

// Runs the real soccer-server for an end-to-end test: on a free loopback
// port, stopped (and reaped) when the test is done, never left behind.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace soccer::e2e {

inline std::string ServerBinary() { return std::string(SOCCER_BINARY_DIR) + "/soccer-server"; }

// A port of that socket type nobody uses on 127.0.0.1 right now.
inline uint16_t FreeLoopbackPort(int type) {
  const int s = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one.
  a.sin_port = 0;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}
// UDP and TCP number their ports separately, so a port free for one may be taken for the other.
inline uint16_t FreeUdpPort() { return FreeLoopbackPort(SOCK_DGRAM); }
inline uint16_t FreeTcpPort() { return FreeLoopbackPort(SOCK_STREAM); }

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> extraArgs = {}) : port_(FreeUdpPort()) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> args = {ServerBinary(), "--port", std::to_string(port_)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // With the parent's write end closed, a read returns 0 once the child is gone, so WaitForLine
    // gives up early.
    stdout_ = out[0];
    ready_ = pid_ > 0 && WaitForLine("serving", 10.0);
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Ready() const { return ready_; }
  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 at once while the child still runs.
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }
  // SIGKILL at once: a crashed server, which says goodbye to nobody.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // SIGINT (a stop at once, closing every link; SIGTERM would drain), then
  // SIGKILL if it does not stop within two seconds.
  int Stop() {
    // A second call, such as the destructor's after a test's own Stop(), returns the code already
    // kept.
    if (pid_ <= 0) return exitCode_;
    ::kill(pid_, SIGINT);
    int status = 0;
    // 200 tries of 10 ms make the two seconds.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A child ended by a signal has no exit code and counts as -1.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      exitCode_ = -1;
    }
    if (stdout_ >= 0) ::close(stdout_);
    stdout_ = -1;
    return exitCode_;
  }

 private:
  // False on a timeout, a read error or the end of the output; the 50 ms poll lets a silent child
  // still meet the deadline.
  bool WaitForLine(const std::string& text, double seconds) {
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char buffer[256];
        const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n <= 0) return false;
        // Earlier output is kept because the text may come in pieces, "ser" in one read and "ving"
        // in the next.
        seen.append(buffer, static_cast<size_t>(n));
        if (seen.find(text) != std::string::npos) return true;
      }
    }
    return false;
  }

  uint16_t port_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  bool ready_ = false;
  int exitCode_ = -1;
};

// Output and exit code of a command (the status subcommand).
inline std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  FILE* f = ::popen(command.c_str(), "r");
  if (!f) return {-1, out};
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) out.append(buffer, n);
  const int status = ::pclose(f);
  // pclose has waited for the shell, so this is the finished command's code, or -1 if a signal
  // ended it.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace soccer::e2e
