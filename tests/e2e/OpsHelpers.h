/*
 * Helpers that start players, ask a server for its status and record HTTP requests. The recorder
 * runs a thread of its own that takes one connection at a time, reads the request, stores it under
 * a mutex and answers 200 with an empty JSON object. Tests look at copies of that list, or poll it
 * with WaitFor(). A player is started first and then awaited with InSession() under the same
 * folder and tag.
 */
#pragma once

// What the operations tests share: free TCP ports, an admin token file, a
// headless player in a public room, the server's status as JSON, and a small
// HTTP server that records what it is sent (in place of the orchestrator's
// sidecar, which cannot run here).

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sys/stat.h>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {

using e2e::FreeTcpPort;

inline std::filesystem::path WriteTokenFile(const std::filesystem::path& file, const std::string& token) {
  // The temporary stream closes at the end of this statement, so the token is written out before
  // the mode changes.
  std::ofstream(file) << token << "\n";
  ::chmod(file.c_str(), 0600);
  return file;
}

// A headless footballer in the public room `room` of region eu for `seconds`;
// it writes <tag>.jsonl and <tag>.out in `dir`.
inline std::unique_ptr<Process> StartPlayer(const std::string& address, const std::string& room, const std::string& tag,
                                            int seconds, const std::filesystem::path& dir) {
  // Returns without waiting for the player to join. The tag also names the data folder, so players
  // with different tags in one dir share no saves.
  return std::make_unique<Process>(
      std::vector<std::string>{Binary("soccer"), "--headless", "--mode", "public", "--room", room, "--region", "eu",
                               "--server", address, "--name", tag, "--seconds", std::to_string(seconds), "--trace",
                               (dir / (tag + ".jsonl")).string(), "--data-dir", (dir / ("data-" + tag)).string()},
      dir / (tag + ".out"));
}

inline bool InSession(const std::filesystem::path& dir, const std::string& tag) {
  return WaitForText(dir / (tag + ".jsonl"), "\"ev\":\"session\"", 30.0);
}

// `soccer-server status` parsed, or null when it did not answer.
inline nlohmann::json Status(const std::string& address) {
  const auto [code, out] = e2e::RunCommand(Binary("soccer-server") + " status --address " + address);
  if (code != 0) return nullptr;
  // With exceptions off, output that is not JSON gives a discarded value, which is_null() does not
  // report.
  return nlohmann::json::parse(out, nullptr, false);
}

class HttpRecorder {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string body;
    double at = 0.0;  // seconds since the recorder started
  };

  HttpRecorder() : start_(std::chrono::steady_clock::now()) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0)
      ADD_FAILURE() << "the recorder cannot listen";
    // The port was left at 0 for the kernel to choose, so it has to be read back here.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, so that Serve() finds the socket listening.
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpRecorder() {
    // The order matters: the flag ends Serve(), the join waits for it, and only then may the
    // socket it polls be closed.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  uint16_t Port() const { return port_; }
  // Returns a copy, so a caller can walk it while Serve() adds more.
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // Requests that came before the call count too, since none is removed. The path must match
  // exactly, any query string included.
  bool WaitFor(const std::string& path, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      for (const Request& r : Requests())
        if (r.path == path) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The short timeout brings the loop back to look at stop_ when nobody connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string in;
      // Two seconds per connection, so a client that stalls cannot hold the thread for good.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      size_t headerEnd = std::string::npos, length = 0;
      while (std::chrono::steady_clock::now() < end) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 50) <= 0) continue;
        char buffer[2048];
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        in.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
          std::string lower = in.substr(0, headerEnd);
          // Header names may come in any case, so a lowercased copy is searched; the body keeps
          // its case.
          for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          const size_t at = lower.find("content-length:");
          // 15 is the length of "content-length:", and stoul skips the space after it. Without
          // this header length stays 0 and the body is empty.
          if (at != std::string::npos) length = std::stoul(lower.substr(at + 15));
        }
        // The 4 is the blank line's "\r\n\r\n": headers ending at 100 with a length of 20 need 124
        // bytes.
        if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + length) break;
      }
      // A connection whose headers never ended is closed with no record and no answer.
      if (headerEnd != std::string::npos) {
        Request r;
        const std::string line = in.substr(0, in.find("\r\n"));
        r.method = line.substr(0, line.find(' '));
        // The path lies between the first and last space: in "POST /a/b HTTP/1.1" these are at 4
        // and 9, which gives 4 characters from 5, "/a/b".
        r.path = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        r.body = in.substr(headerEnd + 4, length);
        r.at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(std::move(r));
        }
        // Sent after the request is stored, so a client that has its answer can count on finding
        // it in Requests().
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                   "Connection: close\r\n\r\n{}";
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      ::close(c);
    }
  }

  const std::chrono::steady_clock::time_point start_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  // Guards requests_, which Serve() fills and tests read; mutable so the const Requests() can lock
  // it.
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace soccer::gamee2e
