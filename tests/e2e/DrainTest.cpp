/*
 * Checks that a server told to drain refuses new sessions, relays the running match to its end and
 * then exits 0. DrainWithAMatchRunning holds that scenario and takes the trigger as a callback, so
 * SIGTERM and the drain command are held to the same results. It needs a server that is already
 * serving and returns after waiting for its exit, so a caller's status queries must come before
 * it. The remaining tests cover drain commands that are refused and a token file that stops the
 * server at start.
 */
#include <gtest/gtest.h>

#include "OpsHelpers.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// The reason a headless run gave for leaving, from its trace.
std::string LeftReason(const std::filesystem::path& trace) {
  const auto left = EventsOf(ReadTrace(trace), "left");
  // The last "left" event counts; "(none)" marks a run that never left, and an empty string an
  // event without a reason.
  return left.empty() ? "(none)" : left.back().value("reason", "");
}

// A drain with a match running: no new session, the room keeps its players
// (and takes one more), the match is relayed on, and the server exits 0
// once the last of them has left.
void DrainWithAMatchRunning(const std::filesystem::path& dir, Process& server, const std::string& address,
                            const std::function<void()>& drain) {
  const std::vector<std::string> tags = {"a", "b", "e", "f"};  // four start the match
  std::vector<std::unique_ptr<Process>> players;
  for (const std::string& tag : tags) {
    players.push_back(StartPlayer(address, "drain-room", tag, 14, dir));
    // Each player is in before the next one starts, so the first creates the room and the others
    // join it. A failing ASSERT returns from this helper only; the calling test goes on with its
    // own checks.
    ASSERT_TRUE(InSession(dir, tag)) << ReadFile(dir / (tag + ".out"));
  }

  drain();
  json status;
  // The drain may take effect a little after the trigger returns, so up to 50 queries are made,
  // and a null answer counts as "not yet". The null test comes first because operator[] would turn
  // a null json into an object.
  for (int i = 0; i < 50 && (status.is_null() || status["state"] != "draining"); ++i) status = Status(address);
  ASSERT_FALSE(status.is_null());
  ASSERT_EQ(status["state"], "draining");
  EXPECT_EQ(status["server"]["sessions"], 1);
  EXPECT_EQ(status["server"]["players"], 4);
  // The baseline is read when the drain is already on, so any growth after it is traffic taken in
  // while draining.
  const uint64_t datagramsAtDrain = status["server"]["datagramsIn"].get<uint64_t>();

  // A join that would make a new session is refused, and says why.
  auto refused = StartPlayer(address, "other-room", "c", 5, dir);
  // A refused join ends the game with exit code 1, where a player who got in and left exits 0.
  EXPECT_EQ(refused->Wait(30.0), 1) << ReadFile(dir / "c.out");
  EXPECT_EQ(LeftReason(dir / "c.jsonl"), "Connection Failed: ServerDraining");
  // One into the running room is not a new session.
  auto late = StartPlayer(address, "drain-room", "d", 3, dir);
  EXPECT_EQ(late->Wait(30.0), 0) << ReadFile(dir / "d.out");
  // The session event names the room actually joined, which shows that the latecomer was not given
  // a room of its own.
  const auto lateSession = EventsOf(ReadTrace(dir / "d.jsonl"), "session");
  ASSERT_EQ(lateSession.size(), 1u);
  EXPECT_EQ(lateSession[0]["session"], "drain-room");

  // The match goes on through the server while it drains.
  EXPECT_TRUE(server.Running()) << ReadFile(dir / "server.out");
  // Still one session: the refused join left none behind, and the latecomer's leaving did not
  // close the room for the other four.
  const json later = Status(address);
  ASSERT_FALSE(later.is_null());
  EXPECT_EQ(later["server"]["sessions"], 1);
  EXPECT_GT(later["server"]["datagramsIn"].get<uint64_t>(), datagramsAtDrain);

  // The players are waited for before the server, since it stops only when the last of them is
  // gone.
  for (size_t i = 0; i < tags.size(); ++i) {
    SCOPED_TRACE(tags[i]);
    EXPECT_EQ(players[i]->Wait(60.0), 0) << ReadFile(dir / (tags[i] + ".out"));
    const auto trace = ReadTrace(dir / (tags[i] + ".jsonl"));
    EXPECT_EQ(EventsOf(trace, "started").size(), 1u) << "the match started";
    EXPECT_FALSE(EventsOf(trace, "kickoff").empty());
    // A failed connection gives a reason such as "Connection Failed: ServerDraining", so the word
    // "Failed" tells it from an ordinary leave.
    EXPECT_EQ(LeftReason(dir / (tags[i] + ".jsonl")).find("Failed"), std::string::npos);
  }
  EXPECT_EQ(server.Wait(15.0), 0) << ReadFile(dir / "server.out");
  EXPECT_NE(ReadFile(dir / "server.out").find("drained and stopped"), std::string::npos) << ReadFile(dir / "server.out");
}

TEST(Drain, SigtermRefusesNewSessionsLetsTheMatchPlayOnAndExitsWhenItEnds) {
  const auto dir = TempDir("drain-term");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port)}, dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  DrainWithAMatchRunning(dir, server, address, [&] { server.Signal(SIGTERM); });
  std::filesystem::remove_all(dir);
}

TEST(Drain, TheDrainCommandNeedsTheAdminTokenAndCountsWhatItRefuses) {
  const auto dir = TempDir("drain-cmd");
  const std::string token = "k3Yq9-drain-token-0f7c2a";
  const auto tokenFile = WriteTokenFile(dir / "token", token);
  // Same length as the right token and different only in its last character, so a check of the
  // length or of a prefix alone would let it through.
  const auto wrongFile = WriteTokenFile(dir / "wrong", "k3Yq9-drain-token-0f7c2b");
  const int port = FreeUdpPort();
  Process server({Binary("soccer-server"), "--port", std::to_string(port), "--admin-token-file", tokenFile.string()},
                 dir / "server.out");
  ASSERT_TRUE(WaitForText(dir / "server.out", "serving", 10.0)) << ReadFile(dir / "server.out");
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::string drain = Binary("soccer-server") + " drain --address " + address;

  // The 2>&1 puts stderr into the captured text, so the message is found on whichever stream it
  // was printed.
  const auto [noToken, noTokenOut] = e2e::RunCommand(drain + " 2>&1");
  EXPECT_EQ(noToken, 1) << noTokenOut;
  EXPECT_NE(noTokenOut.find("refused: wrong admin token"), std::string::npos) << noTokenOut;
  const auto [wrong, wrongOut] = e2e::RunCommand(drain + " --admin-token-file " + wrongFile.string() + " 2>&1");
  EXPECT_EQ(wrong, 1) << wrongOut;
  EXPECT_NE(wrongOut.find("refused: wrong admin token"), std::string::npos) << wrongOut;
  const json status = Status(address);
  ASSERT_FALSE(status.is_null());
  EXPECT_EQ(status["state"], "serving");
  // One attempt without a token and one with the wrong token make two, and neither has moved the
  // server out of "serving".
  EXPECT_EQ(status["server"]["drainsRefused"], 2);

  DrainWithAMatchRunning(dir, server, address, [&] {
    const auto [code, out] = e2e::RunCommand(drain + " --admin-token-file " + tokenFile.string() + " 2>&1");
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("is draining"), std::string::npos) << out;
  });
  // The helper has waited for the server to exit, so this reads the whole log, the accepted drain
  // included.
  EXPECT_EQ(ReadFile(dir / "server.out").find(token), std::string::npos) << "the admin token is never logged";
  // Looks for just the tail of the wrong token, so a guess printed in part would be caught as
  // well.
  EXPECT_EQ(ReadFile(dir / "server.out").find("0f7c2b"), std::string::npos) << "nor is a wrong guess";
  std::filesystem::remove_all(dir);
}

TEST(Drain, AServerWithoutAnAdminTokenTakesNoDrainOverTheWire) {
  const auto dir = TempDir("drain-none");
  // At 27 bytes this token is within the accepted length, so the refusal below comes from the
  // server having no token and not from a malformed one.
  const auto tokenFile = WriteTokenFile(dir / "token", "some-admin-token-of-another");
  e2e::ServerProcess server;
  ASSERT_TRUE(server.Ready());
  const auto [code, out] = e2e::RunCommand(Binary("soccer-server") + " drain --address " + server.Address() +
                                           " --admin-token-file " + tokenFile.string() + " 2>&1");
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("takes no drain over the wire"), std::string::npos) << out;
  const json status = Status(server.Address());
  ASSERT_FALSE(status.is_null());
  EXPECT_EQ(status["state"], "serving");
  // A drain refused for want of a configured token is counted just like one with a wrong token.
  EXPECT_EQ(status["server"]["drainsRefused"], 1);
  EXPECT_TRUE(server.Alive());
  std::filesystem::remove_all(dir);
}

TEST(Drain, AnAdminTokenFileThatCannotServeIsAnErrorAtStart) {
  const auto dir = TempDir("drain-bad");
  // Four bytes, below the minimum of 16.
  const auto shortFile = WriteTokenFile(dir / "short", "tiny");
  // The command gives its exit code only when the server has ended, so this relies on the server
  // stopping at start by itself.
  const auto [code, out] = e2e::RunCommand(Binary("soccer-server") + " --port " + std::to_string(FreeUdpPort()) +
                                           " --admin-token-file " + shortFile.string() + " 2>&1");
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("must be 16 to 128 bytes"), std::string::npos) << out;
  // The file is named "short", so a path in the error message cannot be mistaken for the token.
  EXPECT_EQ(out.find("tiny"), std::string::npos) << "not even a bad token is printed";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
