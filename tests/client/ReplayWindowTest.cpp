// The replay viewer in the real window under Xvfb: a recorded match opened
// with --replay, the next-goal button pressed with the mouse.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/HeadlessProcess.h"
#include "support/VirtualDisplay.h"

namespace soccer::gamee2e {
namespace {

// Records a headless match first, then opens that file in the window. The expected clock position
// is worked out from the recording's own trace, so only the existence of a goal depends on the
// seed.
TEST(ReplayWindow, TheViewerShowsTheMatchAndJumpsToTheFirstGoal) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const auto dir = TempDir("replay-window");
  const auto replay = dir / "match.replay";
  // Seed 3 scores its first goal at 14.5 s of the run.
  Process game({Binary("soccer"), "--headless", "--mode", "single", "--allies", "2", "--enemies", "3", "--autopilot",
                "--seconds", "40", "--seed", "3", "--trace", (dir / "trace.jsonl").string(), "--record",
                replay.string(), "--data-dir", (dir / "data").string()},
               dir / "play.out");
  ASSERT_EQ(game.Wait(300.0), 0) << ReadFile(dir / "play.out");
  const auto goals = EventsOf(ReadTrace(dir / "trace.jsonl"), "goal");
  ASSERT_FALSE(goals.empty()) << "the fixed seed no longer scores in 40 s";
  // The goal's time in the trace counts from the start of the run, so the first spawn event serves
  // as the zero point when it is turned into replay time below.
  const auto started = EventsOf(ReadTrace(dir / "trace.jsonl"), "spawn");
  ASSERT_FALSE(started.empty());

  const std::filesystem::path png = dir / "replay.png";
  const std::filesystem::path log = dir / "window.log";
  {
    // The display lives only for this block; the checks after it need nothing but the files the
    // program wrote.
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // The shell runs this line, so the paths are quoted, and timeout turns a hung window into a
    // non-zero status that fails the assertion below.
    const std::string command = "DISPLAY=" + display.Name() + " SDL_AUDIODRIVER=dummy timeout 120 '" +
                                Binary("soccer") + "' --data-dir '" + (dir / "viewer").string() + "' --replay '" +
                                replay.string() + "' --screenshot '" + png.string() +
                                "' --click NextGoalButton --click PlayButton --frames 90 >'" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
  }
  ASSERT_TRUE(std::filesystem::exists(png));
  const std::string texts = ReadFile(png.string() + ".texts");
  // The 0 - 0 score matters as much as the labels: it shows that the jump lands before the goal,
  // not on or after it.
  for (const char* shown : {"比赛回放", "上一个进球", "下一个进球", "慢放", "快进", "返回", "红队 0 - 0 蓝队"})
    EXPECT_NE(texts.find(shown), std::string::npos) << shown << "\n" << texts;
  // Paused by the second press a few seconds before the first goal: the clock holds there.
  const double goalAt = goals[0]["t"].get<double>() - started[0]["t"].get<double>();
  // The cast drops the fraction: a goalAt of 14.5 gives 10.5, then 10, and the text looked for is
  // "0:10 /". The minute can stay a literal 0 because the recorded run lasts only 40 s.
  const int lead = static_cast<int>(goalAt - 4.0);
  char expected[16];
  std::snprintf(expected, sizeof expected, "0:%02d /", lead);
  EXPECT_NE(texts.find(expected), std::string::npos) << expected << "\n" << texts;
  EXPECT_NE(texts.find("播放"), std::string::npos) << texts;  // the pause button now offers to play
  std::filesystem::remove_all(dir);
}

// A match played in the window is kept in the data folder, with the session's own lines in it.
TEST(ReplayWindow, AMatchPlayedInTheWindowIsKeptInTheDataFolder) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const auto dir = TempDir("replay-window-keep");
  const std::filesystem::path log = dir / "window.log";
  {
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // The profile is new, so the EarnedPrompt has to be closed between the two SinglePlayerButton
    // presses; the second press is the one that starts the match.
    const std::string command = "DISPLAY=" + display.Name() + " SDL_AUDIODRIVER=dummy timeout 120 '" +
                                Binary("soccer") + "' --data-dir '" + (dir / "profile").string() + "' --screenshot '" +
                                (dir / "match.png").string() +
                                "' --click SinglePlayerButton --click EarnedPrompt/OK --click SinglePlayerButton"
                                " --frames 500 >'" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
  }
  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::directory_iterator(dir / "profile" / "replays")) kept.push_back(e.path());
  // Exactly one file is expected, which also makes kept[0] valid below.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].extension(), ".replay");
  // Reading the file back through a separate headless run proves that it is a usable replay, not
  // merely that something was written.
  Process check({Binary("soccer"), "--headless", "--replay", kept[0].string(), "--summary"}, dir / "summary.txt");
  ASSERT_EQ(check.Wait(30.0), 0) << ReadFile(dir / "summary.txt");
  const std::string summary = ReadFile(dir / "summary.txt");
  EXPECT_NE(summary.find("joined the single session"), std::string::npos) << summary;
  EXPECT_NE(summary.find("kick-off: 开球"), std::string::npos) << summary;
  EXPECT_NE(summary.find("is in Blue"), std::string::npos) << summary;
  std::filesystem::remove_all(dir);
}

// No Xvfb check is needed here, since the program is expected to exit with 2 before it opens a
// window.
TEST(ReplayWindow, ADamagedReplayStopsBeforeTheWindowWithTheReason) {
  const auto dir = TempDir("replay-window-bad");
  {
    // The block closes the stream, so the four bytes are on disk before the viewer starts.
    std::ofstream f(dir / "cut.replay", std::ios::binary);
    f << "SRPL";
  }
  Process viewer({Binary("soccer"), "--replay", (dir / "cut.replay").string()}, dir / "out.txt");
  EXPECT_EQ(viewer.Wait(30.0), 2);
  EXPECT_NE(ReadFile(dir / "out.txt").find("cut.replay: truncated"), std::string::npos) << ReadFile(dir / "out.txt");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
