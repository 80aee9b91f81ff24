// What an operator or a player types on the command line: the real program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

struct Refusal {
  const char* what;
  std::vector<std::string> args;
  int code;
  const char* says;
};

// Each of these would once run on as if nothing were wrong (on the real
// profile, on an empty script, with a trace that went nowhere).
TEST(CommandLine, RunsThatCannotDoWhatWasAskedFailLoudly) {
  const auto dir = TempDir("cli");
  const std::string data = (dir / "data").string();
  const Refusal cases[] = {
      {"an empty data folder", {"--data-dir", ""}, 2, "--data-dir needs a folder"},
      {"a folder as the script", {"--data-dir", data, "--input-script", dir.string()}, 2, "is a folder"},
      {"a trace on a full disk", {"--data-dir", data, "--trace", "/dev/full"}, 2, "cannot write the trace"},
      {"--click with --mode", {"--data-dir", data, "--mode", "single", "--click", "OK"}, 2, "leave out --mode"},
      {"a pause that is no number", {"--data-dir", data, "--click", "@soon"}, 2, "a pause is @"},
      {"a button that never shows", {"--data-dir", data, "--click", "NoSuchButton"}, 1, "NoSuchButton"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {Binary("soccer"), "--headless", "--seconds", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Process run(args, dir / "out.txt");
    EXPECT_EQ(run.Wait(60.0), c.code);
    EXPECT_NE(ReadFile(dir / "out.txt").find(c.says), std::string::npos) << ReadFile(dir / "out.txt");
  }
  std::filesystem::remove_all(dir);
}

// Sets an environment variable for the children started in one test, and
// puts the old value back after it (the other tests of the program share it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Trying the game out without naming a folder must not touch the player's
// own coins: the run gets a profile of its own and clears it away after.
TEST(CommandLine, AHeadlessRunWithoutADataFolderLeavesTheRealProfileAlone) {
  const auto dir = TempDir("profile");
  const std::filesystem::path home = dir / "home", tmp = dir / "tmp";
  std::filesystem::create_directories(tmp);
  const ScopedEnv dataHome("XDG_DATA_HOME", home.string());
  const ScopedEnv temp("TMPDIR", tmp.string());
  {
    Process run({Binary("soccer"), "--headless", "--seconds", "2"}, dir / "out.txt");
    EXPECT_EQ(run.Wait(60.0), 0) << ReadFile(dir / "out.txt");
  }
  EXPECT_FALSE(std::filesystem::exists(home / "soccer")) << "the run wrote to the real profile";
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the temporary profile was left behind";
  {
    // Asked for, the real profile is the one played on.
    Process run({Binary("soccer"), "--headless", "--seconds", "2", "--user-profile"}, dir / "out.txt");
    EXPECT_EQ(run.Wait(60.0), 0) << ReadFile(dir / "out.txt");
  }
  EXPECT_TRUE(std::filesystem::exists(home / "soccer"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
