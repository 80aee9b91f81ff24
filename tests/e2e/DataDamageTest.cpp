#include <gtest/gtest.h>

#include <unistd.h>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

namespace fs = std::filesystem;

// Every shipped file the game reads at start, damaged in each way a disk, an
// unlucky copy or a careless edit can: the real program must stop with exit 2
// and a message that names the file, never abort or hang.
const char* const kFiles[] = {"settings", "skills",     "abilities", "cosmetics", "hud_layout",
                              "animations", "arena",    "bots",      "sounds",    "music",
                              "player"};

enum class Damage { Truncated, Empty, WrongType, Huge, Deep, Binary, Missing, Directory, Link, BadUtf8 };

struct DamageCase {
  Damage damage;
  const char* name;
  const char* reason;  // part of the message that says why
};

const DamageCase kDamages[] = {
    {Damage::Truncated, "truncated", "JSON"},
    {Damage::Empty, "empty", "JSON"},
    {Damage::WrongType, "wrong type", "must be"},
    {Damage::Huge, "huge", "larger than"},
    {Damage::Deep, "deep", "nested deeper"},
    {Damage::Binary, "binary", "JSON"},
    {Damage::Missing, "missing", "No such file"},
    {Damage::Directory, "directory", "is a directory"},
    {Damage::Link, "link to /dev/zero", "not a regular file"},
    {Damage::BadUtf8, "bad UTF-8", "UTF-8"},
};

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void Apply(Damage damage, const fs::path& file) {
  const std::string original = ReadFile(file);
  switch (damage) {
    case Damage::Truncated: Write(file, original.substr(0, original.size() / 2)); break;
    case Damage::Empty: Write(file, ""); break;
    // Valid JSON of the wrong shape: a list where an object belongs.
    case Damage::WrongType: Write(file, "[1, 2, 3]\n"); break;
    case Damage::Huge: {
      // A sparse 64 MiB file costs no disk, and must be refused by its size.
      Write(file, original);
      ASSERT_EQ(::truncate(file.c_str(), 64 << 20), 0);
      break;
    }
    case Damage::Deep: Write(file, std::string(200000, '[') + std::string(200000, ']')); break;
    case Damage::Binary: {
      std::string bytes(4096, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
      Write(file, bytes);
      break;
    }
    case Damage::Missing: fs::remove(file); break;
    case Damage::Directory:
      fs::remove(file);
      fs::create_directory(file);
      break;
    case Damage::Link:
      fs::remove(file);
      fs::create_symlink("/dev/zero", file);
      break;
    case Damage::BadUtf8: {
      // A byte that starts no UTF-8 sequence, inside the file's first string.
      std::string bytes = original;
      const size_t quote = bytes.find('"');
      ASSERT_NE(quote, std::string::npos);
      bytes.insert(quote + 1, "\xff\xfe");
      Write(file, bytes);
      break;
    }
  }
}

TEST(DataDamage, EveryShippedFileDamagedEveryWayStopsWithExitTwoAndNamesTheFile) {
  const fs::path dir = TempDir("damage");
  const fs::path shipped = fs::path(SOCCER_SOURCE_DIR) / "data";
  for (const char* name : kFiles) {
    for (const DamageCase& c : kDamages) {
      SCOPED_TRACE(std::string(name) + ".json " + c.name);
      const fs::path assets = dir / "assets";
      fs::remove_all(assets);
      fs::copy(shipped, assets, fs::copy_options::recursive);
      const fs::path file = assets / (std::string(name) + ".json");
      Apply(c.damage, file);
      Process game({Binary("soccer"), "--headless", "--mode", "single", "--seconds", "2", "--assets", assets.string(),
                    "--data-dir", (dir / "saves").string()},
                   dir / "out.txt");
      ASSERT_TRUE(game.Started());
      const int code = game.Wait(60.0);
      const std::string out = ReadFile(dir / "out.txt");
      EXPECT_EQ(code, 2) << out;
      EXPECT_NE(out.find("data/" + std::string(name) + ".json"), std::string::npos) << out;
      EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
  }
  fs::remove_all(dir);
}

// The same program with the files as shipped plays, so the table above fails
// for the damage and not for the way it starts the game.
TEST(DataDamage, TheUndamagedCopyPlays) {
  const fs::path dir = TempDir("undamaged");
  const fs::path assets = dir / "assets";
  fs::copy(fs::path(SOCCER_SOURCE_DIR) / "data", assets, fs::copy_options::recursive);
  Process game({Binary("soccer"), "--headless", "--mode", "single", "--seconds", "2", "--assets", assets.string(),
                "--data-dir", (dir / "saves").string()},
               dir / "out.txt");
  ASSERT_TRUE(game.Started());
  EXPECT_EQ(game.Wait(60.0), 0) << ReadFile(dir / "out.txt");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace soccer::gamee2e
