/*
 * These tests cover what a server shows to the tools that run it: the HTTP listener, the metrics
 * page and the Agones helpers. The listener is driven through a real loopback socket, with client
 * and server taking turns on one thread, so neither side may block waiting for the other. The
 * metrics and Agones tests call their functions directly and compare the text that comes back.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "server/AgonesSdk.h"
#include "server/HttpListener.h"
#include "server/MetricsText.h"

namespace soccer {
namespace {

// Sends `request` raw to the listener and services it until it closes the connection.
std::string Exchange(HttpListener& listener, const std::string& request, int* pageCalls = nullptr) {
  // The connect below may block although nothing is servicing the listener yet, because the kernel
  // completes the handshake for a listening socket before the connection is accepted.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(listener.Port());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return "connect failed";
  }
  size_t sent = 0;
  std::string answer;
  // A listener that never closes the connection ends the loop after five seconds with whatever has
  // arrived, so the test fails instead of hanging.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    if (sent < request.size()) {
      // MSG_DONTWAIT matters because a full send buffer can drain only when this same thread
      // services the listener. MSG_NOSIGNAL matters because the listener may close before an
      // oversized request is fully sent, and SIGPIPE would then kill the test program. A partial
      // send moves `sent` on, and a failed one is tried again next turn.
      const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    // One call does just part of the work, so it is repeated each turn until the exchange is over.
    // The lambda makes the page and counts how often it was asked for.
    listener.Service("/metrics", [&] {
      if (pageCalls) ++*pageCalls;
      return std::string("soccer_server_players 3\n");
    });
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero means the listener closed its side, which marks the end of the answer. A negative
    // result usually means that nothing has arrived yet, so the loop goes on.
    if (n == 0) break;
    if (n > 0) answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

TEST(HttpListener, ServesThePageAndAnswersEverythingElseWithTheRightError) {
  std::string error;
  // Port 0 lets the kernel choose a free port, which Port() then reports, so test runs do not
  // collide.
  auto listener = HttpListener::Listen("127.0.0.1", 0, error);
  ASSERT_TRUE(listener) << error;
  struct Case {
    std::string request;
    std::string status;
  };
  // A query string still reaches the page, while a longer path does not. In the last case the
  // header value alone is kMaxRequestBytes long, so the request exceeds the limit whatever its
  // value is.
  const Case cases[] = {
      {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /metrics?name=x HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /metrics/../etc HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"DELETE /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /metrics SMTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /metrics HTTP/1.1\r\nX: " + std::string(HttpListener::kMaxRequestBytes, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
  };
  for (const Case& c : cases) {
    int pageCalls = 0;
    const std::string answer = Exchange(*listener, c.request, &pageCalls);
    EXPECT_TRUE(answer.starts_with(c.status + "\r\n")) << c.request.substr(0, 40) << " -> " << answer.substr(0, 60);
    EXPECT_EQ(pageCalls, c.status.ends_with("200 OK") ? 1 : 0) << "the page is made only for a GET of it";
    if (c.status.ends_with("200 OK")) {
      EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos) << answer;
      // The page is "soccer_server_players 3" and a newline: 21 characters for the name, then a
      // space, a digit and the newline make 24.
      EXPECT_NE(answer.find("Content-Length: 24\r\n"), std::string::npos) << answer;
      EXPECT_TRUE(answer.ends_with("\r\n\r\nsoccer_server_players 3\n")) << answer;
    }
  }
  EXPECT_EQ(listener->OpenConnections(), 0u) << "every connection is closed after its answer";
}

TEST(HttpListener, APortInUseIsAnError) {
  std::string error;
  auto first = HttpListener::Listen("127.0.0.1", 0, error);
  ASSERT_TRUE(first);
  // `first` is still in scope and holds its port, so a second listener on the same address must
  // fail.
  EXPECT_FALSE(HttpListener::Listen("127.0.0.1", first->Port(), error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
  EXPECT_FALSE(HttpListener::Listen("no such host.invalid", 0, error));
}

TEST(MetricsText, EveryMetricHasHelpAndTypeAndTheHistogramIsCumulative) {
  StatusReplyMsg status;
  status.draining = true;
  status.server.players = 7;
  // Larger than 2^32 (4294967296), so a counter cut to 32 bits on its way to the text would print
  // a different number.
  status.server.datagramsIn = 12345678901ull;
  status.server.droppedRateLimited = 4;
  // The counts are per bucket, while the text adds them up: 10 up to 0.0001 s, still 10 at 0.0005
  // because the buckets between are empty, 15 from 0.001 on, and 16 at +Inf, which also has to
  // equal the count line.
  status.server.tickTimeCounts[0] = 10;              // <= 0.1 ms
  status.server.tickTimeCounts[3] = 5;               // <= 1 ms
  status.server.tickTimeCounts[kTickTimeBucketCount - 1] = 1;  // over the last bound
  // Microseconds here, seconds in the text: 2500000 / 1000000 prints as 2.5.
  status.server.tickTimeSumMicros = 2500000;
  const std::string text = MetricsText(status);
  for (const char* line : {"soccer_server_players 7\n", "soccer_server_draining 1\n",
                           "soccer_server_datagrams_received_total 12345678901\n",
                           "soccer_server_dropped_messages_total{reason=\"rate_limited\"} 4\n",
                           "soccer_server_tick_seconds_bucket{le=\"0.0001\"} 10\n",
                           "soccer_server_tick_seconds_bucket{le=\"0.0005\"} 10\n",
                           "soccer_server_tick_seconds_bucket{le=\"0.001\"} 15\n",
                           "soccer_server_tick_seconds_bucket{le=\"0.1\"} 15\n",
                           "soccer_server_tick_seconds_bucket{le=\"+Inf\"} 16\n", "soccer_server_tick_seconds_sum 2.5\n",
                           "soccer_server_tick_seconds_count 16\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // Each sample's metric was introduced by its HELP and TYPE lines.
  size_t pos = 0;
  // The metric name from the latest HELP line. The TYPE line must repeat it, and the samples after
  // it are checked against it.
  std::string declared;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.starts_with("# HELP ")) {
      // "# HELP " is 7 characters long, so the name runs from index 7 to the next space.
      declared = line.substr(7, line.find(' ', 7) - 7);
      continue;
    }
    if (line.starts_with("# TYPE ")) {
      EXPECT_EQ(line.substr(7, line.find(' ', 7) - 7), declared);
      continue;
    }
    ASSERT_TRUE(line.starts_with("soccer_server_")) << line;
    // A prefix is enough because histogram samples add _bucket, _sum or _count to the declared
    // name, and labelled samples go on with a brace.
    EXPECT_TRUE(line.starts_with(declared)) << line << " under " << declared;
  }
}

TEST(AgonesSdk, LabelValuesAreMadeFitForTheOrchestrator) {
  // Characters that do not fit become dashes, the ends are trimmed to a letter or digit, and the
  // length stops at 63, the Kubernetes limit for a label value. Text with nothing usable, such as
  // "..", comes out empty.
  const std::pair<std::string, std::string> cases[] = {
      {"asia.us.eu", "asia.us.eu"}, {"12", "12"},        {"eu west/2", "eu-west-2"},
      {"-eu-", "eu"},               {"..", ""},           {std::string(80, 'a'), std::string(63, 'a')},
      {"区域", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AgonesSdk::LabelValue(in), out) << in;
}

TEST(AgonesSdk, TheSidecarPortComesFromTheEnvironmentWhenItIsANumber) {
  // A value that is not entirely a valid port is dropped as a whole: "80/../x" gives the default
  // 9358 and not 80, and 70000 is above 65535.
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, "http://localhost:9358"},
      {"9400", "http://localhost:9400"},
      {"80/../x", "http://localhost:9358"},
      {"70000", "http://localhost:9358"},
      {"", "http://localhost:9358"},
  };
  for (const auto& [env, url] : cases) {
    // The null case removes the variable, so a value inherited from the shell cannot affect it.
    // The environment belongs to the whole process, which is why it is cleared again after the
    // loop.
    if (env)
      ::setenv("AGONES_SDK_HTTP_PORT", env, 1);
    else
      ::unsetenv("AGONES_SDK_HTTP_PORT");
    EXPECT_EQ(AgonesSdk::DefaultUrl(), url) << (env ? env : "(unset)");
  }
  ::unsetenv("AGONES_SDK_HTTP_PORT");
}

}  // namespace
}  // namespace soccer
