/*
 * Answers HTTP requests over loopback from a background thread that runs from construction to
 * destruction. The test thread fills a map from path to route under a mutex; the serving thread
 * copies the matching route under the same mutex and answers from that copy, so a delay or a long
 * body never blocks Set. The stop flag and the request count are atomics because both threads
 * touch them.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace soccer::testing {

// A real HTTP/1.1 server on 127.0.0.1 for the redeem table tests: one thread,
// one connection at a time, routes set by the test. A route can answer at
// once, only after a delay, or with an endless body.
class RedeemHttpServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    int delayMs = 0;         // wait before answering
    size_t endlessBytes = 0;  // when set: announce and keep sending this many bytes
  };

  RedeemHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one. It is read back below before the thread starts, so
    // port_ never changes while both threads run.
    addr.sin_port = 0;
    ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener_, 8) == 0;
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RedeemHttpServer() {
    // The flag must be set before the join, since the accept, delay and endless-body loops end on
    // it. The listener is closed only after the join, so the thread never polls a closed
    // descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  bool Ok() const { return ok_; }
  void Set(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }
  std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests() const { return requests_; }

  // A loopback port nothing listens on.
  static int ClosedPort() {
    // Binds without listening so the system names a free port, then releases it; a connection to
    // that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The 20 ms limit brings an idle loop back to check stop_.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      Answer(c);
      ::close(c);
    }
  }

  void Answer(int c) {
    std::string request;
    char buf[2048];
    // Reads up to the blank line that ends the headers. A second of silence or a hang-up drops the
    // request uncounted.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) return;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    ++requests_;
    const size_t start = request.find(' ') + 1;
    // The query string stays in the path: "GET /sheet?output=csv HTTP/1.1" looks up
    // "/sheet?output=csv", so Set needs the same text.
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Route route{404, "not found"};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
    }
    // Waits, but stops as soon as the client gives up and hangs up.
    for (int waited = 0; waited < route.delayMs && !stop_; waited += 10) {
      pollfd p{c, POLLIN, 0};
      // A readable socket that yields no bytes means the client has closed; stray bytes are
      // discarded and the wait goes on.
      if (::poll(&p, 1, 10) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) return;
    }
    const size_t length = route.endlessBytes ? route.endlessBytes : route.body.size();
    const std::string head = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nContent-Type: text/csv\r\n" +
                             "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    if (!Send(c, head)) return;
    if (!route.endlessBytes) {
      Send(c, route.body);
      return;
    }
    const std::string chunk(65536, 'x');
    for (size_t sent = 0; sent < route.endlessBytes && !stop_; sent += chunk.size())
      if (!Send(c, chunk)) return;  // the client hung up, as it should
  }

  static bool Send(int c, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
      // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a closed peer
      // into an error return instead of a SIGPIPE that would end the test process.
      const ssize_t n = ::send(c, data.data() + off, data.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::thread thread_;
};

}  // namespace soccer::testing
