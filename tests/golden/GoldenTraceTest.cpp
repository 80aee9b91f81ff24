#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/HeadlessProcess.h"

namespace soccer {
namespace {

using gamee2e::Binary;
using gamee2e::Process;
using gamee2e::ReadFile;
using gamee2e::TempDir;
namespace fs = std::filesystem;

// Whole single-player matches of fixed seeds, bots on both sides and the
// footballer on autopilot, must play out event for event as the traces kept
// in tests/golden/traces. A change that moves them changes a rule: it
// regenerates them on purpose, with SOCCER_GOLDEN_WRITE=1 set for one run
// of this test, and the diff of the traces goes into its commit.
const int kSeeds[] = {3, 7, 11};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(GoldenTrace, FixedSeedMatchesPlayOutAsTheirKeptTraces) {
  const fs::path dir = TempDir("golden");
  const fs::path kept = fs::path(SOCCER_SOURCE_DIR) / "tests/golden/traces";
  const bool write = std::getenv("SOCCER_GOLDEN_WRITE") != nullptr;
  for (const int seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string name = "seed-" + std::to_string(seed) + ".jsonl";
    const fs::path trace = dir / name;
    Process game({Binary("soccer"), "--headless", "--seed", std::to_string(seed), "--autopilot", "--allies", "2",
                  "--enemies", "3", "--until-end", "--trace", trace.string(), "--data-dir",
                  (dir / ("data-" + std::to_string(seed))).string()},
                 dir / (name + ".out"));
    ASSERT_TRUE(game.Started());
    ASSERT_EQ(game.Wait(120.0), 0) << ReadFile(dir / (name + ".out"));
    const std::string now = ReadFile(trace);
    ASSERT_FALSE(now.empty());
    if (write) {
      fs::create_directories(kept);
      fs::copy_file(trace, kept / name, fs::copy_options::overwrite_existing);
      continue;
    }
    ASSERT_TRUE(fs::exists(kept / name)) << "no kept trace; run once with SOCCER_GOLDEN_WRITE=1";
    const std::vector<std::string> a = Lines(ReadFile(kept / name)), b = Lines(now);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    EXPECT_TRUE(i == a.size() && i == b.size())
        << "differs from line " << i + 1 << " of " << (kept / name).string() << "\n  kept: "
        << (i < a.size() ? a[i] : "(ended)") << "\n  now:  " << (i < b.size() ? b[i] : "(ended)");
  }
}

}  // namespace
}  // namespace soccer
