/*
 * Runs the real server binary with --agones, first against a local HTTP recorder and then with no
 * sidecar behind the port, and judges it by the recorded calls, its exit code and its output. The
 * port reaches the server through the environment, so AGONES_SDK_HTTP_PORT has to be set before
 * the Process is built and is cleared straight after. Both tests wait for "serving" before they
 * talk to the server and end it with SIGTERM.
 */
#include <gtest/gtest.h>

#include "OpsHelpers.h"

namespace soccer::gamee2e {
namespace {

using Request = HttpRecorder::Request;

// The server with --agones against a recorder in place of the sidecar:
// ready, health every 2 s, allocate at the first session with its load label,
// and shutdown once a SIGTERM's drain has finished, in that order.
TEST(Agones, TheLifecycleReachesTheSidecarInOrder) {
  const auto dir = TempDir("agones");
  HttpRecorder sidecar;
  ::setenv("AGONES_SDK_HTTP_PORT", std::to_string(sidecar.Port()).c_str(), 1);
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port), "--regions", "eu,us", "--agones"},
                 dir / "server.out");
  ::unsetenv("AGONES_SDK_HTTP_PORT");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);

  ASSERT_TRUE(sidecar.WaitFor("/ready", 10.0));
  // Three health pings before anyone plays, then a player.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Asks the recorder afresh on every call, so the count grows while the server runs.
  auto healthCount = [&] {
    size_t n = 0;
    for (const Request& r : sidecar.Requests()) n += r.path == "/health";
    return n;
  };
  // Pings 2 s apart need at least 4 s to reach three; the 15 s deadline only bounds the loop, and
  // the ASSERT after it reports a timeout.
  while (healthCount() < 3 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(healthCount(), 3u);
  EXPECT_FALSE(sidecar.WaitFor("/allocate", 0.1)) << "no session yet";

  auto player = StartPlayer(address, "agones-room", "a", 3, dir);
  ASSERT_TRUE(InSession(dir, "a")) << ReadFile(dir / "a.out");
  ASSERT_TRUE(sidecar.WaitFor("/allocate", 10.0));
  // The player is still in its session here, so the server has something to drain; it can exit
  // only after the player has left, hence the order of the two waits.
  server.Signal(SIGTERM);
  EXPECT_EQ(player->Wait(30.0), 0) << ReadFile(dir / "a.out");
  EXPECT_EQ(server.Wait(15.0), 0) << ReadFile(dir / "server.out");

  // Taken after the server has exited, so the list is complete and back() really is its last call.
  const std::vector<Request> calls = sidecar.Requests();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().path, "/ready");
  EXPECT_EQ(calls.front().method, "POST");
  EXPECT_EQ(calls.back().path, "/shutdown") << "shutdown comes last, once drained";
  EXPECT_EQ(calls.back().method, "POST");
  // An index of calls.size() means "not seen yet". With 12 calls and an /allocate at 5, the check
  // compares 12 with 12; a second /allocate would compare 5 with 12 and fail.
  size_t allocate = calls.size();
  std::vector<double> health;
  std::vector<std::pair<size_t, nlohmann::json>> labels;
  for (size_t i = 0; i < calls.size(); ++i) {
    const Request& r = calls[i];
    if (r.path == "/health") health.push_back(r.at);
    if (r.path == "/allocate") {
      EXPECT_EQ(allocate, calls.size()) << "allocated once";
      allocate = i;
    }
    if (r.path == "/metadata/label") {
      EXPECT_EQ(r.method, "PUT");
      // With exceptions off, a malformed body becomes a discarded value, which the is_object()
      // check below reports.
      labels.emplace_back(i, nlohmann::json::parse(r.body, nullptr, false));
    }
  }
  ASSERT_LT(allocate, calls.size());
  // Pings at 2.0 and 4.1 give a gap of 2.1. The bounds leave room for scheduling delay, but one
  // skipped ping makes about 4 s and fails.
  for (size_t i = 1; i < health.size(); ++i) {
    const double gap = health[i] - health[i - 1];
    EXPECT_GT(gap, 1.5) << "health ping " << i;
    EXPECT_LT(gap, 3.5) << "health ping " << i;
  }
  bool region = false, loadBefore = false, loadAfter = false;
  for (const auto& [at, body] : labels) {
    ASSERT_TRUE(body.is_object());
    if (body["key"] == "region") region = body["value"] == "eu.us";
    // Order is judged by position in the call list: "0" counts only before the allocation and "1"
    // only after it.
    if (body["key"] == "load" && body["value"] == "0" && at < allocate) loadBefore = true;
    if (body["key"] == "load" && body["value"] == "1" && at > allocate) loadAfter = true;
  }
  EXPECT_TRUE(region) << "the regions as a label";
  EXPECT_TRUE(loadBefore) << "no load while idle";
  EXPECT_TRUE(loadAfter) << "one session once the player is in";
  std::filesystem::remove_all(dir);
}

// A sidecar that is not there costs the relay nothing: the server serves and
// stops as it would, and says what failed.
TEST(Agones, AMissingSidecarDoesNotStallTheServer) {
  const auto dir = TempDir("agones-gone");
  ::setenv("AGONES_SDK_HTTP_PORT", std::to_string(FreeTcpPort()).c_str(), 1);
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port), "--agones"}, dir / "server.out");
  ::unsetenv("AGONES_SDK_HTTP_PORT");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const auto asked = std::chrono::steady_clock::now();
  // Each query must be answered, and all five within 5 s together, so a server held up by its
  // failing sidecar calls would show here.
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(Status(address).is_null());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 5.0);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20.0), 0) << ReadFile(dir / "server.out");
  EXPECT_NE(ReadFile(dir / "server.out").find("/ready failed"), std::string::npos) << ReadFile(dir / "server.out");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
