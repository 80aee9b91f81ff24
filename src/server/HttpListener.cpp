/*
 * Serves one page over non-blocking TCP sockets, driven by repeated Service calls. Each call
 * accepts new connections, then moves every open one as far as it goes without waiting: Read
 * collects the request and fills `out`, and Write sends it. An empty `out` means the request is
 * still being read, so it selects the phase. Connections live in a vector that owns their
 * descriptors, and the destructor closes whatever is left.
 */
#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace soccer {

namespace {

std::string Answer(int code, std::string_view reason, std::string_view contentType, std::string_view body,
                   std::string_view extraHeader = {}) {
  std::string out = "HTTP/1.1 " + std::to_string(code) + " " + std::string(reason) + "\r\n";
  out += "Content-Type: " + std::string(contentType) + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += extraHeader;
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

std::string Plain(int code, std::string_view reason, std::string_view extraHeader = {}) {
  return Answer(code, reason, "text/plain; charset=utf-8", std::string(reason) + "\n", extraHeader);
}

}  // namespace

std::unique_ptr<HttpListener> HttpListener::Listen(const std::string& bind, uint16_t port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(bind.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0 || !found) {
    error = "metrics: cannot resolve " + bind + ": " + ::gai_strerror(rc);
    return nullptr;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  // SO_REUSEADDR lets a restarted server bind while connections of the previous run linger in
  // TIME_WAIT.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 32) != 0) {
    // errno is read before the cleanup calls below, which may change it.
    error = "metrics: cannot listen on TCP " + bind + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::freeaddrinfo(found);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  ::freeaddrinfo(found);
  // Asks the socket for its real port, since with port 0 the system has just picked one.
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  return std::unique_ptr<HttpListener>(new HttpListener(fd, ntohs(bound.sin_port)));
}

HttpListener::~HttpListener() {
  for (Connection& c : connections_) ::close(c.fd);
  ::close(fd_);
}

void HttpListener::Accept() {
  // A handful a wake-up: a flood of connects is served over several, not in one.
  for (int n = 0; n < 8; ++n) {
    // Accepted sockets do not inherit non-blocking mode on Linux, so it is requested again here.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Over the limit the connection is accepted and closed without an answer; left alone, it would
    // stay in the backlog.
    if (connections_.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    Connection c;
    c.fd = fd;
    // Set once and never extended, so a client sending a byte at a time still runs out of time. It
    // covers sending the answer too.
    c.deadline = std::chrono::steady_clock::now() + kRequestTimeout;
    connections_.push_back(std::move(c));
  }
}

bool HttpListener::Read(Connection& c, std::string_view path, const std::function<std::string()>& page) {
  char buffer[2048];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;  // closed before it asked anything whole
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      return false;
    }
    c.in.append(buffer, static_cast<size_t>(n));
    // Checked after each chunk, so `in` never grows past 8192 + 2048 bytes. Setting `out` ends the
    // reading phase.
    if (c.in.size() > kMaxRequestBytes) {
      c.out = Plain(431, "Request Header Fields Too Large");
      return true;
    }
  }
  const size_t end = c.in.find("\r\n\r\n");
  if (end == std::string::npos) return true;  // more to come

  const std::string_view head(c.in.data(), end);
  const std::string_view line = head.substr(0, head.find("\r\n"));
  // For "GET /metrics HTTP/1.1" sp1 is 3 and sp2 is 12, which makes the target the 8 characters
  // from index 4. A line with fewer than two spaces leaves sp2 at npos and gets a 400.
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || !line.substr(sp2 + 1).starts_with("HTTP/1.")) {
    c.out = Plain(400, "Bad Request");
    return true;
  }
  const std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  target = target.substr(0, target.find('?'));  // a scraper may add parameters; there are none to take
  // The path is judged before the method, so a POST to an unknown path gets 404, not 405.
  if (target != path)
    c.out = Plain(404, "Not Found");
  else if (method != "GET")
    c.out = Plain(405, "Method Not Allowed", "Allow: GET\r\n");
  else
    c.out = Answer(200, "OK", "text/plain; version=0.0.4; charset=utf-8", page());
  return true;
}

bool HttpListener::Write(Connection& c) {
  while (c.sent < c.out.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would by
    // default end the process.
    const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      if (errno == EINTR) continue;
      return false;
    }
    c.sent += static_cast<size_t>(n);
  }
  return false;  // all sent: close
}

void HttpListener::Service(std::string_view path, const std::function<std::string()>& page) {
  Accept();
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < connections_.size();) {
    Connection& c = connections_[i];
    bool keep = now < c.deadline;
    if (keep && c.out.empty()) keep = Read(c, path, page);
    // Runs in the same pass as a Read that produced an answer, so a short exchange can finish in
    // one Service call.
    if (keep && !c.out.empty()) keep = Write(c);
    if (keep) {
      ++i;
    } else {
      ::close(c.fd);
      // The last connection moves into the freed slot and `i` stays put, so the moved one is still
      // serviced in this pass.
      connections_[i] = std::move(connections_.back());
      connections_.pop_back();
    }
  }
}

}  // namespace soccer
