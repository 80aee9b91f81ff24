#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// A small HTTP/1.1 listener for one read-only page (the metrics), serviced
// from the server's own loop: every socket is non-blocking and Service never
// waits, so a slow or hostile scraper costs the relay nothing but a few
// system calls. Each connection gets one answer and is closed. Requests are
// bounded (kMaxRequestBytes, kMaxConnections, kRequestTimeout); GET of the
// page answers 200, another path 404, another method 405, anything that is
// not an HTTP request 400, an oversized one 431.
class HttpListener {
 public:
  static constexpr size_t kMaxRequestBytes = 8192;
  static constexpr size_t kMaxConnections = 16;
  static constexpr std::chrono::milliseconds kRequestTimeout{5000};

  // Listens on TCP bind:port (port 0 picks one); nullptr and `error` when it cannot.
  static std::unique_ptr<HttpListener> Listen(const std::string& bind, uint16_t port, std::string& error);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Accepts, reads and answers what is ready. `page` is called only for a
  // GET of `path` and returns the body, served as Prometheus text.
  void Service(std::string_view path, const std::function<std::string()>& page);

  uint16_t Port() const { return port_; }
  size_t OpenConnections() const { return connections_.size(); }

 private:
  struct Connection {
    int fd = -1;
    std::string in;
    std::string out;
    size_t sent = 0;
    std::chrono::steady_clock::time_point deadline;
  };
  HttpListener(int fd, uint16_t port) : fd_(fd), port_(port) {}
  void Accept();
  // False once the connection is done with and may be closed.
  bool Read(Connection& c, std::string_view path, const std::function<std::string()>& page);
  bool Write(Connection& c);

  int fd_;
  uint16_t port_;
  std::vector<Connection> connections_;
};

}  // namespace soccer
