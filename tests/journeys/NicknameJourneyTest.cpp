// The nickname a first launch makes up is the player's own, and stays.

#include <set>

#include "engine/prefs/SecurePlayerPrefs.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

std::string StoredName(const Launch& l) { return l.world().Service<SecurePlayerPrefs>().GetString("PlayerName", ""); }

HeadlessOptions FirstLaunchIn(const std::filesystem::path& dir) {
  HeadlessOptions options;
  options.dataDir = dir.string();
  options.clicks = FirstVisit();
  options.seconds = 1.0;
  return options;
}

TEST_F(JourneyTest, EachInstallPicksItsOwnNicknameAndKeepsIt) {
  std::set<std::string> names;
  for (const char* install : {"a", "b", "c"}) {
    SCOPED_TRACE(install);
    const std::filesystem::path dir = DataDir() / install;
    std::string first;
    {
      const Launch l = Run(FirstLaunchIn(dir));
      ASSERT_EQ(l.code, 0) << l.err;
      first = StoredName(l);
    }
    EXPECT_EQ(first.rfind("Player", 0), 0u) << first;
    EXPECT_EQ(first.size(), 10u) << first;
    // Kept on the next launch, without a start ever being pressed.
    HeadlessOptions next = FirstLaunchIn(dir);
    next.clicks = {"SinglePlayerButton"};
    const Launch again = Run(std::move(next));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(StoredName(again), first);
    names.insert(first);
  }
  // Three installs with the same (default) seed: one name for all three
  // would be the seed talking (a chance of 1 in 81 million otherwise).
  EXPECT_GT(names.size(), 1u);
}

TEST_F(JourneyTest, ASeededRunMakesUpTheSameNicknameEveryTime) {
  std::set<std::string> names;
  for (const char* install : {"a", "b"}) {
    HeadlessOptions options = FirstLaunchIn(DataDir() / install);
    options.seed = 42;
    options.seedGiven = true;
    const Launch l = Run(std::move(options));
    ASSERT_EQ(l.code, 0) << l.err;
    names.insert(StoredName(l));
  }
  EXPECT_EQ(names.size(), 1u);
}

}  // namespace
}  // namespace soccer::journey
