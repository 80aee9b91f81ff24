#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/HeadlessProcess.h"
#include "engine/platform/DataLocator.h"

namespace soccer {
namespace {

using gamee2e::EventsOf;
using gamee2e::Process;
using gamee2e::ReadFile;
using gamee2e::ReadTrace;
using gamee2e::TempDir;
namespace fs = std::filesystem;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{}";
}

TEST(DataLocator, FindsTheDataBesideTheProgramOrInItsInstalledPlace) {
  const fs::path root = TempDir("locator");
  struct Case {
    const char* program;
    const char* marker;  // the data folder's arena.json made for the case; null: none
    const char* expected;
  };
  const Case cases[] = {
      {"build/soccer", "build/data/arena.json", "build/data"},
      {"usr/bin/soccer", "usr/share/soccer/data/arena.json", "usr/share/soccer/data"},
      {"both/bin/soccer", "both/bin/data/arena.json", "both/bin/data"},  // beside wins
      {"none/bin/soccer", nullptr, "none/bin/data"},  // named where it was looked for first
  };
  for (const Case& c : cases) {
    if (c.marker) Touch(root / c.marker);
    if (std::string(c.program).starts_with("both")) Touch(root / "both/share/soccer/data/arena.json");
    EXPECT_EQ(DataLocator::ForProgram(root / c.program), root / c.expected) << c.program;
  }
  fs::create_directories(root / "dir/share/soccer/data/arena.json");  // a folder by that name is no data
  EXPECT_EQ(DataLocator::ForProgram(root / "dir/bin/soccer"), root / "dir/bin/data");
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// A headless single-player run of an installed program, from a folder that
// holds no data, with no --assets: it must find its own.
void PlaysFromItsOwnData(const fs::path& bin, const fs::path& dir) {
  const fs::path trace = dir / "trace.jsonl";
  Process game({(bin / "soccer").string(), "--headless", "--seconds", "3", "--trace", trace.string(), "--data-dir",
                (dir / "player").string()},
               dir / "game.out");
  ASSERT_TRUE(game.Started());
  EXPECT_EQ(game.Wait(60.0), 0) << ReadFile(dir / "game.out");
  EXPECT_FALSE(EventsOf(ReadTrace(trace), "started").empty()) << ReadFile(dir / "game.out");
}

// The installed program reads the installed data and no other (the source
// tree's is still on this machine): damaged, it stops the program.
void ReadsOnlyItsInstalledData(const fs::path& bin, const fs::path& data, const fs::path& dir) {
  std::ofstream(data / "arena.json", std::ios::trunc) << "{ not json";
  Process game({(bin / "soccer").string(), "--headless", "--seconds", "1", "--data-dir", (dir / "player2").string()},
               dir / "damaged.out");
  ASSERT_TRUE(game.Started());
  EXPECT_EQ(game.Wait(30.0), 2);
  EXPECT_NE(ReadFile(dir / "damaged.out").find("arena.json: bad JSON"), std::string::npos)
      << ReadFile(dir / "damaged.out");
}

// An installed tree or an unpacked package is a quarter of a gigabyte: each
// run takes its folder away again, or every run of the suite leaves one in /tmp.
struct RemovedAtEnd {
  fs::path dir;
  ~RemovedAtEnd() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);  // the tests work inside it
    fs::remove_all(dir, ec);
  }
};

TEST(Install, AnInstalledGameRunsFromItsPrefixWithItsDesktopEntryAndIcon) {
  const fs::path dir = TempDir("install");
  const RemovedAtEnd removed{dir};
  const fs::path prefix = dir / "prefix";
  ASSERT_EQ(Shell("cmake --install '" + std::string(SOCCER_BINARY_DIR) + "' --prefix '" + prefix.string() +
                "' > '" + (dir / "install.out").string() + "' 2>&1"),
            0)
      << ReadFile(dir / "install.out");
  for (const char* f : {"bin/soccer", "bin/soccer-server", "share/soccer/data/arena.json",
                        "share/applications/soccer.desktop", "share/icons/hicolor/scalable/apps/soccer.svg"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;
  EXPECT_NE(ReadFile(prefix / "share/applications/soccer.desktop").find("Exec=soccer"), std::string::npos);
  fs::current_path(dir);  // nothing of the data here or in the cwd
  PlaysFromItsOwnData(prefix / "bin", dir);
  ReadsOnlyItsInstalledData(prefix / "bin", prefix / "share/soccer/data", dir);
}

TEST(Install, TheDebianPackageHoldsTheGameAndItsLibrariesAndRuns) {
  const fs::path dir = TempDir("package");
  const RemovedAtEnd removed{dir};
  // A package of its own, made outside the build tree's package folder.
  ASSERT_EQ(Shell("cd '" + dir.string() + "' && cpack -G DEB --config '" + std::string(SOCCER_BINARY_DIR) +
                "/CPackConfig.cmake' -B '" + dir.string() + "' > cpack.out 2>&1"),
            0)
      << ReadFile(dir / "cpack.out");
  fs::path deb;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << ReadFile(dir / "cpack.out");
  ASSERT_EQ(Shell("dpkg-deb -f '" + deb.string() + "' Depends > '" + (dir / "depends").string() + "'"), 0);
  const std::string depends = ReadFile(dir / "depends");
  for (const char* lib : {"libenet", "libsdl2", "libbullet", "libsodium", "libsqlite3", "fonts-noto-cjk"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in: " << depends;
  const fs::path root = dir / "root";
  ASSERT_EQ(Shell("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'"), 0);
  fs::current_path(dir);
  PlaysFromItsOwnData(root / "usr/bin", dir);
}

}  // namespace
}  // namespace soccer
