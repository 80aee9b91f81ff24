/*
 * Runs the HTTP client against a small server on the loopback address, so the tests need no
 * outside network. Requests go out through the World's HttpClient, and results are delivered only
 * while the World is stepped, which is why the tests wait by stepping frames. The server picks a
 * behaviour from the request path: a normal answer, a delay, an oversized body or a redirect. The
 * last two tests destroy the World before a result was delivered and check that the callbacks stay
 * silent.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/http/HttpClient.h"

namespace soccer {
namespace {

using namespace std::chrono_literals;

// A small HTTP/1.1 server on 127.0.0.1 with one thread per connection and a
// handful of fixed routes, each showing one way a download can go.
class LoopbackServer {
 public:
  LoopbackServer() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so parallel test runs do not collide. getsockname
    // reads the choice back below.
    addr.sin_port = 0;
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0)
      ADD_FAILURE() << "cannot listen on loopback";
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses listen_ at once and a client needs port_ to be known.
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~LoopbackServer() {
    // The order matters. The flag lets each loop end at its next 20 ms poll; joining the acceptor
    // first means handlers_ can no longer grow while it is walked; the listening socket is closed
    // only when nobody polls it. Holding the mutex during the joins cannot deadlock, as the
    // handler threads do not take it.
    stop_ = true;
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : handlers_) t.join();
    close(listen_);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Counts requests whose headers have been received, not mere connections.
  int Requests() const { return requests_; }

  // A port nobody listens on: bound once to learn a free number, then closed.
  static int RefusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
  }

 private:
  void Accept() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // Waits at most 20 ms so that stop_ is looked at often. A plain blocking accept would keep
      // the destructor waiting for a connection that may not come.
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      // Each connection gets its own thread, so a slow route does not delay the others. The thread
      // owns fd and closes it when Serve returns by any path.
      handlers_.emplace_back([this, fd] {
        Serve(fd);
        close(fd);
      });
    }
  }

  // Sends everything, in as many pieces as the socket takes. Returns false if the client hung up
  // or the server was stopped halfway.
  bool Send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size() && !stop_) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      // Clients are expected to hang up during the huge bodies. Without MSG_NOSIGNAL, writing to
      // such a socket would raise SIGPIPE and end the whole test process.
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;  // the client hung up
      sent += static_cast<size_t>(n);
    }
    return sent == bytes.size();
  }

  // Text in extra must end each header with its own line break, because the blank line that closes
  // the headers follows directly.
  static std::string Reply(const std::string& status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
  }

  void Serve(int fd) {
    std::string request;
    char buf[4096];
    // Headers can arrive in several pieces, so it reads until the blank line that ends them.
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    ++requests_;
    // The path lies between the first two spaces of the request line: for "GET /hello HTTP/1.1" it
    // starts at 4 and is 6 characters long.
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);

    if (path == "/hello") {
      Send(fd, Reply("200 OK", "hello"));
    } else if (path == "/codes.csv") {
      Send(fd, Reply("200 OK", "code,expired,coins\r\nWELCOME,No,500\r\n"));
    } else if (path == "/missing") {
      Send(fd, Reply("404 Not Found", "not here"));
    } else if (path == "/slow") {
      // Answers after 3 s, long past the timeouts used below, unless stopped.
      for (int i = 0; i < 300 && !stop_; ++i) std::this_thread::sleep_for(10ms);
      Send(fd, Reply("200 OK", "late"));
    } else if (path == "/huge" || path == "/huge-unsized") {
      // 64 MiB in 64 KiB chunks, announced or not: the client must cut it off.
      const std::string chunk(65536, 'x');
      std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
      // The unsized route leaves this header out, so the client cannot refuse by the announced
      // length and has to count the bytes as they arrive.
      if (path == "/huge") head += "Content-Length: " + std::to_string(1024 * chunk.size()) + "\r\n";
      if (!Send(fd, head + "\r\n")) return;
      for (int i = 0; i < 1024; ++i)
        if (!Send(fd, chunk)) return;
    } else if (path == "/redirect") {
      Send(fd, Reply("302 Found", "", "Location: /hello\r\n"));
    } else if (path == "/loop") {
      Send(fd, Reply("302 Found", "", "Location: /loop\r\n"));
    } else if (path == "/to-file") {
      Send(fd, Reply("302 Found", "", "Location: file:///etc/passwd\r\n"));
    } else {
      // An unlisted path fails loudly and returns itself as the body, which shows a mistyped route
      // in the test output.
      Send(fd, Reply("500 Internal Server Error", path));
    }
  }

  int listen_ = -1;
  int port_ = 0;
  // Written by the destructor and read by the acceptor and all connection threads, hence atomic.
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread acceptor_;
  // Guards handlers_, which the acceptor thread fills and the destructor joins.
  std::mutex mutex_;
  std::vector<std::thread> handlers_;
};

// Steps the World (the only place results arrive) until it is done or a
// generous real-time guard runs out.
bool StepUntilDone(World& world, const AsyncResult<HttpResponse>& result) {
  // The guard turns a result that never arrives into a failed check instead of a hung test run.
  const auto guard = std::chrono::steady_clock::now() + 20s;
  while (!result.IsDone() && std::chrono::steady_clock::now() < guard) {
    world.Step(1.0f / 60.0f);
    // Network work needs real time, while Step only moves simulated time; the pause also keeps the
    // loop from spinning.
    std::this_thread::sleep_for(1ms);
  }
  return result.IsDone();
}

class HttpTest : public ::testing::Test {
 protected:
  HttpTest() { world.log().SetEcho(false); }
  // Waits for one request to finish and returns its response. The default cap, 1 << 20, is 1 MiB.
  HttpResponse Fetch(const std::string& url, double timeout = 5.0, size_t cap = 1 << 20) {
    const AsyncResult<HttpResponse> r = world.Service<HttpClient>().Get(url, timeout, cap);
    EXPECT_TRUE(StepUntilDone(world, r)) << url;
    return r.Value();
  }

  // Declared before world so that it is destroyed after it: the client and its transfers are gone
  // before the server shuts down.
  LoopbackServer server;
  World world;
};

TEST_F(HttpTest, BodyArrivesOnTheMainThreadBetweenFrames) {
  const AsyncResult<HttpResponse> r = world.Service<HttpClient>().Get(server.Url("/codes.csv"));
  std::thread::id ranOn;
  r.Then([&](const HttpResponse&) { ranOn = std::this_thread::get_id(); });
  // Even a fast answer waits for a frame; Get itself never resolves.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(r.IsDone());
  // An answered request still counts as in flight until a frame has delivered it.
  EXPECT_EQ(world.Service<HttpClient>().InFlight(), 1u);
  ASSERT_TRUE(StepUntilDone(world, r));
  // The callback must run on the thread that steps the World, so game code needs no locks in it.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(r.Value().ok);
  EXPECT_EQ(r.Value().status, 200);
  EXPECT_EQ(r.Value().body, "code,expired,coins\r\nWELCOME,No,500\r\n");
  EXPECT_EQ(r.Value().error, "");
  EXPECT_EQ(world.Service<HttpClient>().InFlight(), 0u);
}

TEST_F(HttpTest, FailuresCarryAnErrorText) {
  struct Case {
    std::string url;
    double timeout;
    size_t cap;
    // Zero where no HTTP answer was received. A failure can still carry a real status: 200 when
    // the headers came but the body was cut off, 302 when a redirect was not followed.
    long status;
    const char* errorPart;
  };
  // The cap of 64 << 10 is 65536 bytes against a body of 1024 * 65536 = 67108864. The partial word
  // "onnect" matches with either a capital or a small c. A redirect to a file address is refused
  // just like a direct request for one, and a zero timeout or cap is an error, not a way to ask
  // for no limit.
  const Case cases[] = {
      {server.Url("/missing"), 5, 1 << 20, 404, "HTTP 404"},
      {server.Url("/slow"), 0.3, 1 << 20, 0, "timed out"},
      {server.Url("/huge"), 5, 64 << 10, 200, "body too large"},
      {server.Url("/huge-unsized"), 5, 64 << 10, 200, "body too large"},
      {"http://127.0.0.1:" + std::to_string(LoopbackServer::RefusedPort()) + "/", 5, 1 << 20, 0, "onnect"},
      {server.Url("/loop"), 5, 1 << 20, 302, "redirects"},
      {server.Url("/to-file"), 5, 1 << 20, 302, "file"},
      {"ftp://127.0.0.1/x", 5, 1 << 20, 0, "only http and https"},
      {"file:///etc/passwd", 5, 1 << 20, 0, "only http and https"},
      {server.Url("/hello") + " x", 5, 1 << 20, 0, "bad address"},
      {server.Url("/hello"), 0, 1 << 20, 0, "bad timeout"},
      {server.Url("/hello"), 5, 0, 0, "bad body limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const HttpResponse r = Fetch(c.url, c.timeout, c.cap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  }
  // A 404's own page is still there to read.
  EXPECT_EQ(Fetch(server.Url("/missing")).body, "not here");
}

TEST_F(HttpTest, FollowsABoundedRedirect) {
  const HttpResponse r = Fetch(server.Url("/redirect"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.body, "hello");
}

TEST_F(HttpTest, SlowTransferDoesNotHoldUpOthers) {
  HttpClient& http = world.Service<HttpClient>();
  // The 10 s timeout is longer than the 3 s the route takes, so this transfer is still waiting,
  // not timed out, when the fast one finishes. If requests were run one after another, the fast
  // one would have to wait behind it.
  const AsyncResult<HttpResponse> slow = http.Get(server.Url("/slow"), 10);
  const AsyncResult<HttpResponse> fast = http.Get(server.Url("/hello"));
  ASSERT_TRUE(StepUntilDone(world, fast));
  EXPECT_TRUE(fast.Value().ok);
  EXPECT_FALSE(slow.IsDone());
}

// The World goes away with a transfer in flight: no crash, no hang, and the
// result is never delivered.
TEST(HttpShutdown, WorldEndsWithATransferInFlight) {
  // Outside the inner block, so the server is still running while the World is torn down.
  LoopbackServer server;
  // Shared with the callback by value, so the flag would still be valid memory if the callback ran
  // late.
  auto delivered = std::make_shared<std::atomic<bool>>(false);
  {
    World world;
    world.log().SetEcho(false);
    // The 30 s timeout is well over the route's 3 s, so a teardown that waited for the transfer
    // would be noticeably slow.
    const AsyncResult<HttpResponse> r = world.Service<HttpClient>().Get(server.Url("/slow"), 30);
    r.Then([delivered](const HttpResponse&) { *delivered = true; });
    const auto guard = std::chrono::steady_clock::now() + 5s;
    // Steps until the server has seen the request. Otherwise the World might end before the
    // transfer had really begun, and the test would prove nothing.
    while (server.Requests() == 0 && std::chrono::steady_clock::now() < guard) {
      world.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(server.Requests(), 1);
  }
  // Read after the World is gone, so a delivery made during its destruction would be caught too.
  EXPECT_FALSE(*delivered);
}

// A request made in the last frame before the World ends, and one refused
// at once, are dropped the same way.
TEST(HttpShutdown, WorldEndsRightAfterGet) {
  LoopbackServer server;
  auto delivered = std::make_shared<std::atomic<int>>(0);
  {
    World world;
    world.log().SetEcho(false);
    world.Service<HttpClient>().Get(server.Url("/hello")).Then([delivered](const HttpResponse&) { ++*delivered; });
    // Even an address refused at once is reported through a frame, and no frame is stepped here,
    // so this callback must stay silent as well.
    world.Service<HttpClient>().Get("ftp://x/").Then([delivered](const HttpResponse&) { ++*delivered; });
    std::this_thread::sleep_for(50ms);  // the answer is likely back on the worker by now
  }
  // One counter serves both requests, so zero means neither was delivered, whether the answer was
  // back or not.
  EXPECT_EQ(*delivered, 0);
}

}  // namespace
}  // namespace soccer
