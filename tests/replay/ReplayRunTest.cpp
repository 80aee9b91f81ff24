/*
 * Runs the real game program headless and judges it by its exit code, its output and the trace
 * files it writes. The first test plays a match while recording it, then starts a second process
 * on the recording and compares the two traces and summaries. The second hands the program
 * unusable replay paths and expects a refusal. Each test works in its own temporary folder, and a
 * process must have finished before its files are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

std::vector<json> Goals(const std::vector<json>& trace) { return EventsOf(trace, "goal"); }

// A whole fixed-seed match, recorded as it is played; the replay alone must
// tell the same goals, scorers and times, through the same summary.
TEST(ReplayRun, ARecordedMatchTellsTheSameGoalsScorersAndTimesAsItsTrace) {
  const auto dir = TempDir("replay-run");
  const auto replay = dir / "match.replay";
  // One player, two allies and three enemies make the six footballers that the size check further
  // down counts on.
  Process game({Binary("soccer"), "--headless", "--mode", "single", "--allies", "2", "--enemies", "3", "--autopilot",
                "--until-end", "--seed", "3", "--trace", (dir / "trace.jsonl").string(), "--summary", "--record",
                replay.string(), "--data-dir", (dir / "data").string()},
               dir / "play.out");
  ASSERT_TRUE(game.Started());
  ASSERT_EQ(game.Wait(600.0), 0) << ReadFile(dir / "play.out").substr(0, 2000);
  ASSERT_TRUE(std::filesystem::exists(replay));

  Process check({Binary("soccer"), "--headless", "--replay", replay.string(), "--trace",
                 (dir / "replayed.jsonl").string(), "--summary"},
                dir / "check.out");
  ASSERT_EQ(check.Wait(60.0), 0) << ReadFile(dir / "check.out");

  const std::vector<json> played = ReadTrace(dir / "trace.jsonl");
  const std::vector<json> replayed = ReadTrace(dir / "replayed.jsonl");
  const auto goals = Goals(played);
  ASSERT_GE(goals.size(), 5u);  // a match ends at five for one side
  // Six footballers at sixty frames a second: at this rate five minutes stay inside two megabytes.
  const double seconds = played.back()["t"].get<double>() - played.front()["t"].get<double>();
  // A longer match keeps the fixed cost of the file from dominating the rate below, and rules out
  // a division by nearly zero.
  ASSERT_GT(seconds, 60.0);
  // Scales the size to 300 s: a match of 120 s may take about 838,860 bytes, roughly 116 bytes a
  // frame.
  EXPECT_LT(static_cast<double>(std::filesystem::file_size(replay)) / seconds * 300.0, 2.0 * 1024 * 1024)
      << std::filesystem::file_size(replay) << " bytes for " << seconds << " s";
  const auto replayedGoals = Goals(replayed);
  // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(replayedGoals.size(), goals.size());
  for (size_t i = 0; i < goals.size(); ++i) {
    EXPECT_EQ(replayedGoals[i]["t"], goals[i]["t"]);
    EXPECT_EQ(replayedGoals[i]["scorer"], goals[i]["scorer"]);
    EXPECT_EQ(replayedGoals[i]["assister"], goals[i]["assister"]);
    EXPECT_EQ(replayedGoals[i]["blueScored"], goals[i]["blueScored"]);
  }
  EXPECT_EQ(EventsOf(replayed, "end"), EventsOf(played, "end"));

  // The summaries are the same text, goal lines with the scorers' names included.
  const std::string playSummary = ReadFile(dir / "play.out");
  const std::string replaySummary = ReadFile(dir / "check.out");
  const auto from = playSummary.find("Match summary");
  ASSERT_NE(from, std::string::npos) << playSummary;
  // The playing run may print other text before its summary, but the replaying run may not: its
  // whole output has to equal the summary, so one extra line printed there fails the test.
  EXPECT_EQ(replaySummary, playSummary.substr(from));
  EXPECT_NE(replaySummary.find("goal for "), std::string::npos) << replaySummary;
  // A failed ASSERT returns before this, which leaves the traces and outputs on disk to look at.
  std::filesystem::remove_all(dir);
}

TEST(ReplayRun, ADamagedOrMissingReplayIsExitTwoWithTheFileAndTheReason) {
  const auto dir = TempDir("replay-bad");
  {
    // The inner scope closes the stream, so the bytes are on disk before the program opens the
    // file.
    std::ofstream f(dir / "junk.replay", std::ios::binary);
    // Five bytes that start as a replay does and then stop, so the refusal is for truncation and
    // not for the wrong kind of file.
    f << "SRPL\x01";
  }
  {
    std::ofstream f(dir / "text.replay", std::ios::binary);
    f << "{\"t\":0.1,\"ev\":\"session\"}\n";
  }
  const struct {
    // Owns its text because the paths below come from temporaries, which a plain pointer would
    // outlive.
    std::string file;
    const char* reason;
  } cases[] = {
      {(dir / "junk.replay").string(), "junk.replay: truncated"},
      {(dir / "text.replay").string(), "text.replay: not a replay file"},
      {(dir / "absent.replay").string(), "absent.replay: cannot read the replay"},
      {dir.string(), "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Process check({Binary("soccer"), "--headless", "--replay", c.file, "--summary"}, dir / "out.txt");
    EXPECT_EQ(check.Wait(30.0), 2);
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    // A refused replay must not print a summary as well, not even an empty one.
    EXPECT_EQ(out.find("Match summary"), std::string::npos) << out;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
