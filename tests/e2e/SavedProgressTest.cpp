#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <thread>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kStartingCoins = 2000;

std::vector<std::string> Match(const fs::path& saves, const fs::path& trace, int seed) {
  return {Binary("soccer"), "--headless", "--mode",   "single",         "--allies",       "2",
          "--enemies",      "3",          "--autopilot", "--until-end", "--seed",         std::to_string(seed),
          "--data-dir",     saves.string(), "--trace", trace.string()};
}

// What `soccer --profile` prints for the folder, as a player or operator would run it.
json Profile(const fs::path& saves, const fs::path& scratch) {
  Process profile({Binary("soccer"), "--profile", "--data-dir", saves.string()}, scratch / "profile.json");
  EXPECT_TRUE(profile.Started());
  EXPECT_EQ(profile.Wait(30.0), 0) << ReadFile(scratch / "profile.json");
  return json::parse(ReadFile(scratch / "profile.json"), nullptr, false);
}

long long TracedChange(const fs::path& trace) {
  long long sum = 0;
  for (const json& c : EventsOf(ReadTrace(trace), "coins")) sum += c["change"].get<long long>();
  return sum;
}

// Two copies of the game play on one data folder at once, several matches
// each: every coin either of them earned is in the store at the end, and
// the statistics are whole.
TEST(SavedProgress, TwoCopiesOnOneDataFolderKeepEveryCoinBothEarned) {
  const fs::path dir = TempDir("two-copies");
  const fs::path saves = dir / "saves";
  constexpr int kMatchesEach = 4;
  long long traced[2] = {0, 0};
  int failures = 0;
  std::string output;
  std::mutex outputMutex;
  std::vector<std::thread> copies;
  for (int copy = 0; copy < 2; ++copy) {
    copies.emplace_back([&, copy] {
      for (int m = 0; m < kMatchesEach; ++m) {
        const fs::path trace = dir / ("trace-" + std::to_string(copy) + "-" + std::to_string(m) + ".jsonl");
        const fs::path out = dir / ("out-" + std::to_string(copy) + "-" + std::to_string(m) + ".txt");
        Process game(Match(saves, trace, 100 * copy + m), out);
        const int code = game.Wait(120.0);
        const std::lock_guard lock(outputMutex);
        if (code != 0) {
          ++failures;
          output += ReadFile(out);
        }
        traced[copy] += TracedChange(trace);
        // Nothing either copy found may read as damage or fall back to memory.
        const std::string log = ReadFile(out);
        if (log.find("damaged") != std::string::npos || log.find("in memory only") != std::string::npos) {
          ++failures;
          output += log;
        }
      }
    });
  }
  for (std::thread& t : copies) t.join();
  ASSERT_EQ(failures, 0) << output;
  // The matches earn coins, or the sum below would prove nothing.
  EXPECT_GT(traced[0], 0);
  EXPECT_GT(traced[1], 0);

  const json profile = Profile(saves, dir);
  ASSERT_TRUE(profile.is_object());
  EXPECT_EQ(profile["coins"].get<long long>(), kStartingCoins + traced[0] + traced[1]);
  fs::remove_all(dir);
}

// kill -9 at random moments of matches on one folder: every change a run
// traced is in the store after it was killed, and the next run opens the
// store as it was left (no damage, no reset).
TEST(SavedProgress, KilledAtRandomMomentsLosesNoCoins) {
  const fs::path dir = TempDir("kills");
  const fs::path saves = dir / "saves";
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayMs(0, 400);
  long long stored = kStartingCoins;
  int killed = 0;
  constexpr int kRuns = 60;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path trace = dir / "trace.jsonl";
    const fs::path out = dir / "out.txt";
    fs::remove(trace);  // a run killed before it opens its trace must not count the last one's
    {
      Process game(Match(saves, trace, run), out);
      ASSERT_TRUE(game.Started());
      // Every other run counts its moment from the match's start, not the
      // program's: on a loaded machine (the sanitizer build beside a whole
      // parallel suite) a start can take the whole 400 ms, and then no run
      // would ever be killed while it earns.
      if (run % 2 == 1) WaitForText(trace, "\"ev\":\"started\"", 30.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      if (game.Kill()) ++killed;
    }
    const std::string log = ReadFile(out);
    ASSERT_EQ(log.find("damaged"), std::string::npos) << log;
    ASSERT_EQ(log.find("in memory only"), std::string::npos) << log;
    const long long change = TracedChange(trace);
    const long long now = Profile(saves, dir)["coins"].get<long long>();
    // The change the run was making as it died may be stored but not yet
    // traced: one reward of a single-player match (a fifth of 10 … 50).
    const long long untraced = now - (stored + change);
    EXPECT_TRUE(untraced == 0 || untraced == 2 || untraced == 3 || untraced == 6 || untraced == 8 || untraced == 10)
        << "stored " << now << ", expected " << stored + change;
    stored = now;
  }
  // Most runs must really have been killed mid-match, or this tested nothing.
  RecordProperty("killed", killed);
  std::cout << killed << " of " << kRuns << " runs killed mid-match\n";
  EXPECT_GT(killed, kRuns / 2);
  EXPECT_GT(stored, kStartingCoins);
  fs::remove_all(dir);
}

// Damaged saves met by the real program: a damaged key stops nothing, is
// said, and costs no coins once it is put back; a 0-byte store is said.
TEST(SavedProgress, DamagedSavesAreSaidAndTheBalanceComesBackWithTheKey) {
  const fs::path dir = TempDir("damaged-saves");
  const fs::path saves = dir / "saves";
  {
    Process game(Match(saves, dir / "trace.jsonl", 3), dir / "out.txt");
    ASSERT_EQ(game.Wait(120.0), 0) << ReadFile(dir / "out.txt");
  }
  const long long earned = Profile(saves, dir)["coins"].get<long long>();
  ASSERT_GT(earned, kStartingCoins);
  const fs::path key = saves / "secure-prefs.key";
  const fs::path store = saves / "secure-prefs.db";
  const std::string goodKey = ReadFile(key);
  const std::string storeBytes = ReadFile(store);

  {
    std::ofstream(key, std::ios::trunc) << "not a key";
    // A match on the damaged saves plays; its coins live in memory only.
    Process game(Match(saves, dir / "trace.jsonl", 4), dir / "out.txt");
    EXPECT_EQ(game.Wait(120.0), 0);
    const std::string log = ReadFile(dir / "out.txt");
    EXPECT_NE(log.find("secure-prefs.key cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("no new key is made"), std::string::npos) << log;
  }
  EXPECT_TRUE(ReadFile(store) == storeBytes);
  EXPECT_FALSE(fs::exists(key));
  fs::rename(saves / "secure-prefs.key.damaged-1", key);  // the player puts the right key back
  std::ofstream(key, std::ios::trunc) << goodKey;
  EXPECT_EQ(Profile(saves, dir)["coins"].get<long long>(), earned);

  std::ofstream(store, std::ios::trunc).flush();
  Process profile({Binary("soccer"), "--profile", "--data-dir", saves.string()}, dir / "profile.txt");
  EXPECT_EQ(profile.Wait(30.0), 0);
  EXPECT_NE(ReadFile(dir / "profile.txt").find("the file is empty (0 bytes)"), std::string::npos)
      << ReadFile(dir / "profile.txt");
  fs::remove_all(dir);
}

TEST(SavedProgress, ProfileOfAFolderThatIsNotThereIsAnError) {
  const fs::path dir = TempDir("no-profile");
  Process profile({Binary("soccer"), "--profile", "--data-dir", (dir / "nothing").string()}, dir / "out.txt");
  EXPECT_EQ(profile.Wait(30.0), 2);
  EXPECT_NE(ReadFile(dir / "out.txt").find("no saved profile"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "nothing"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
