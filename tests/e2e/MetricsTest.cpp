/*
 * Runs the real server and two player processes and checks the figures it reports about them.
 * Fetch steps a World until an HTTP answer arrives, and Samples turns the page's text into a map
 * from sample name to value. One scrape is taken before anyone joins and two with both players in;
 * these two are compared with each other, and the later one with the JSON status.
 */
#include <gtest/gtest.h>

#include <map>

#include "OpsHelpers.h"
#include "engine/core/World.h"
#include "engine/http/HttpClient.h"

namespace soccer::gamee2e {
namespace {

// Samples of a Prometheus text page by their full name (labels included).
std::map<std::string, double> Samples(const std::string& text) {
  std::map<std::string, double> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Splits at the last space, since label values may hold spaces themselves: 'x{le="1"} 5' gives
    // the key 'x{le="1"}' and the value 5. The value must therefore end the line.
    const size_t sp = line.rfind(' ');
    out[line.substr(0, sp)] = std::stod(line.substr(sp + 1));
  }
  return out;
}

// Fetches a page with the game's own HTTP client, stepping its World.
HttpResponse Fetch(World& world, const std::string& url) {
  auto r = world.Service<HttpClient>().Get(url, 5.0);
  // A limit on the real clock, so the loop ends even if the request never completes; the caller
  // then gets a failed response with status 0.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r.IsDone() && std::chrono::steady_clock::now() < guard) {
    world.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return r.IsDone() ? r.Value() : HttpResponse{false, 0, "", "no answer"};
}

// Scraped twice during a match: the players are there, and what they send
// and receive keeps rising; status carries the same figures.
TEST(Metrics, AScrapeDuringAMatchShowsThePlayersAndTheirTrafficRising) {
  const auto dir = TempDir("metrics");
  const int port = FreeUdpPort();
  const int metricsPort = FreeTcpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port), "--metrics-port", std::to_string(metricsPort)},
                 dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::string url = "http://127.0.0.1:" + std::to_string(metricsPort) + "/metrics";
  World world;

  const HttpResponse idle = Fetch(world, url);
  ASSERT_TRUE(idle.ok) << idle.error;
  EXPECT_EQ(Samples(idle.body)["soccer_server_players"], 0);

  auto a = StartPlayer(address, "metrics-room", "a", 8, dir);
  ASSERT_TRUE(InSession(dir, "a")) << ReadFile(dir / "a.out");
  auto b = StartPlayer(address, "metrics-room", "b", 8, dir);
  ASSERT_TRUE(InSession(dir, "b")) << ReadFile(dir / "b.out");

  const HttpResponse first = Fetch(world, url);
  ASSERT_TRUE(first.ok) << first.error;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const HttpResponse second = Fetch(world, url);
  ASSERT_TRUE(second.ok) << second.error;
  // Kept non-const for operator[], which reads a missing name as 0; a counter absent from the
  // second page thus fails the rising checks.
  auto m1 = Samples(first.body);
  auto m2 = Samples(second.body);
  EXPECT_EQ(m2["soccer_server_players"], 2);
  EXPECT_EQ(m2["soccer_server_sessions"], 1);
  for (const char* rising : {"soccer_server_datagrams_received_total", "soccer_server_datagrams_sent_total",
                             "soccer_server_bytes_received_total", "soccer_server_bytes_sent_total",
                             "soccer_server_tick_seconds_count"})
    EXPECT_GT(m2[rising], m1[rising]) << rising;
  EXPECT_GT(m2["soccer_server_bytes_received_total"], m2["soccer_server_datagrams_received_total"]);
  // Prometheus buckets are cumulative, so the +Inf bucket must equal the count of all
  // observations.
  EXPECT_EQ(m2["soccer_server_tick_seconds_bucket{le=\"+Inf\"}"], m2["soccer_server_tick_seconds_count"]);
  EXPECT_EQ(m2["soccer_server_dropped_messages_total{reason=\"malformed\"}"], 0);

  const nlohmann::json status = Status(address);
  ASSERT_FALSE(status.is_null());
  EXPECT_EQ(status["server"]["players"], 2);
  // Status is read after the second scrape, so its running total may be higher but not lower.
  EXPECT_GE(status["server"]["datagramsIn"].get<double>(), m2["soccer_server_datagrams_received_total"]);

  const HttpResponse missing = Fetch(world, "http://127.0.0.1:" + std::to_string(metricsPort) + "/");
  EXPECT_FALSE(missing.ok);
  // The status code shows that the server answered and refused the path, as a fetch without an
  // answer gives 0.
  EXPECT_EQ(missing.status, 404);

  // Both players must exit by themselves with code 0 while the server is still up.
  EXPECT_EQ(a->Wait(60.0), 0) << ReadFile(dir / "a.out");
  EXPECT_EQ(b->Wait(60.0), 0) << ReadFile(dir / "b.out");
  server.Stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
