/*
 * Runs the real binary headless and judges it by exit code and output. One test reads the JSON
 * trace of a full single-player run, another expects exit code 2 and an error message for a bad
 * script or missing option, and the last looks for phrases in the plain-text summary. Each waits
 * for the child to end before reading its output, and removes its temporary directory last.
 */
#include <gtest/gtest.h>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// `soccer --headless --mode single --seconds 10 --trace -`, as a person would run it.
TEST(HeadlessSingle, TenSecondsOfSinglePlayerKickOffAtFourSeconds) {
  const auto dir = TempDir("single");
  Process game({Binary("soccer"), "--headless", "--mode", "single", "--seconds", "10", "--trace", "-", "--data-dir",
                (dir / "data").string(), "--name", "单人"},
               dir / "out.jsonl");
  ASSERT_TRUE(game.Started());
  ASSERT_EQ(game.Wait(60.0), 0) << ReadFile(dir / "out.jsonl");
  const std::vector<json> trace = ReadTrace(dir / "out.jsonl");
  ASSERT_FALSE(trace.empty());
  for (const json& j : trace) {
    EXPECT_TRUE(j.contains("t") && j.contains("peer") && j.contains("ev")) << j.dump();
  }

  const auto session = EventsOf(trace, "session");
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(session[0]["mode"], "single");
  EXPECT_EQ(session[0]["master"], true);

  json footballer;
  for (const json& s : EventsOf(trace, "spawn"))
    if (s["kind"] == "Player") footballer = s;
  // ASSERT leaves the test at once, which keeps the field lookups below from running on a null
  // footballer.
  ASSERT_FALSE(footballer.is_null());
  EXPECT_EQ(footballer["name"], "单人");
  EXPECT_EQ(footballer["bot"], false);
  EXPECT_EQ(footballer["stateAuthority"], session[0]["player"]);
  EXPECT_EQ(footballer["inputAuthority"], session[0]["player"]);

  const auto teams = EventsOf(trace, "team");
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_EQ(teams[0]["obj"], footballer["obj"]);
  EXPECT_EQ(teams[0]["team"], "Blue");
  // The team is set about 0.2 s after the spawn: a spawn at 0.10 allows 0.27 to 0.33.
  EXPECT_NEAR(teams[0]["t"].get<double>() - footballer["t"].get<double>(), 0.2, 0.03);

  const auto started = EventsOf(trace, "started");
  const auto kickoffs = EventsOf(trace, "kickoff");
  ASSERT_EQ(started.size(), 1u);
  ASSERT_EQ(kickoffs.size(), 1u);
  EXPECT_EQ(kickoffs[0]["text"], "开球");
  EXPECT_NEAR(kickoffs[0]["t"].get<double>(), 4.0, 0.2);
  // Together with the check above this also bounds the start: a kick-off no later than 4.2, at
  // least 3.95 after it, puts "started" at 0.25 or earlier.
  EXPECT_NEAR(kickoffs[0]["t"].get<double>() - started[0]["t"].get<double>(), 4.0, 0.05);

  const auto left = EventsOf(trace, "left");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["reason"], "Ok");
  EXPECT_NEAR(left[0]["t"].get<double>(), 10.0, 0.1);
  std::filesystem::remove_all(dir);
}

TEST(HeadlessSingle, BadScriptsAndOptionsStopTheRunBeforeItStarts) {
  const auto dir = TempDir("script");
  {
    // The inner scope closes the stream, so the script is fully on disk before the child opens it.
    std::ofstream script(dir / "bad.jsonl");
    script << "{\"t\": 0.5, \"MoveDirection\": [0, 1]}\n{\"t\": 0.2, \"CTRLPress\": true}\n";
  }
  Process bad({Binary("soccer"), "--headless", "--seconds", "2", "--data-dir", (dir / "data").string(),
               "--input-script", (dir / "bad.jsonl").string()},
              dir / "bad.out");
  // Wait gives -1 for a run killed at the deadline, so 2 can only be the program's own exit code.
  EXPECT_EQ(bad.Wait(30.0), 2);
  EXPECT_NE(ReadFile(dir / "bad.out").find("bad.jsonl:2: \"t\" goes back in time"), std::string::npos)
      << ReadFile(dir / "bad.out");

  Process unknown({Binary("soccer"), "--headless", "--mode", "public", "--seconds", "2"}, dir / "unknown.out");
  EXPECT_EQ(unknown.Wait(30.0), 2);
  EXPECT_NE(ReadFile(dir / "unknown.out").find("--room is needed"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(HeadlessSingle, TheSummaryTellsTheRunInPlainWords) {
  const auto dir = TempDir("summary");
  // Six seconds leaves room for the kick-off at about four, which the summary has to mention.
  Process game({Binary("soccer"), "--headless", "--mode", "single", "--seconds", "6", "--summary", "--data-dir",
                (dir / "data").string()},
               dir / "out.txt");
  ASSERT_EQ(game.Wait(60.0), 0);
  const std::string text = ReadFile(dir / "out.txt");
  EXPECT_NE(text.find("Match summary"), std::string::npos) << text;
  EXPECT_NE(text.find("kick-off: 开球"), std::string::npos) << text;
  EXPECT_NE(text.find("is in Blue"), std::string::npos) << text;
  EXPECT_NE(text.find("left the session: Ok"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
