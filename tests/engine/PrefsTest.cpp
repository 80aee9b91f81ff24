#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <atomic>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsSealer.h"
#include "engine/prefs/SecurePlayerPrefs.h"

namespace soccer {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

// Every byte of every file in the directory, so a value left in the WAL
// counts as much as one in the main file.
std::string AllBytesIn(const fs::path& dir) {
  std::string all;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) all += ReadBytes(e.path());
  return all;
}

void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "soccer-prefs-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// AddInt is held at the int limits.
int AddInt_Limits(PreferenceStore& store) {
  store.SetInt("big", INT_MAX - 1);
  return store.AddInt("big", 10);
}

// Both stores must behave the same through the shared API.
enum class Kind { Plain, Secure };

class StoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  StoreTest() { log.SetEcho(false); }

  fs::path File() const { return dir.path() / (GetParam() == Kind::Plain ? "prefs.db" : "secure-prefs.db"); }
  fs::path KeyFile() const { return dir.path() / "secure-prefs.key"; }
  std::unique_ptr<PreferenceStore> Open() {
    if (GetParam() == Kind::Plain) return std::make_unique<PlayerPrefs>(File(), log);
    return std::make_unique<SecurePlayerPrefs>(File(), KeyFile(), log);
  }

  TempDir dir;
  Log log;
};

TEST_P(StoreTest, TypesDefaultsAndDeletes) {
  auto store = Open();
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("Goals", 7), 7);
  EXPECT_EQ(store->GetFloat("SensX", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("PlayerName", "x"), "x");
  EXPECT_FALSE(store->HasKey("Goals"));

  store->SetInt("Goals", 3);
  store->SetFloat("SensX", 2.25f);
  store->SetString("PlayerName", "小明");
  EXPECT_EQ(store->GetInt("Goals"), 3);
  EXPECT_EQ(store->GetFloat("SensX"), 2.25f);
  EXPECT_EQ(store->GetString("PlayerName"), "小明");

  // A value keeps its type: reading it as another gives the default.
  EXPECT_EQ(store->GetFloat("Goals", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("Goals", "d"), "d");
  EXPECT_EQ(store->GetInt("SensX", -1), -1);
  EXPECT_EQ(store->GetInt("PlayerName", -1), -1);
  // Writing another type replaces value and type.
  store->SetString("Goals", "many");
  EXPECT_EQ(store->GetInt("Goals", -1), -1);
  EXPECT_EQ(store->GetString("Goals"), "many");

  EXPECT_TRUE(store->HasKey("SensX"));
  store->DeleteKey("SensX");
  EXPECT_FALSE(store->HasKey("SensX"));
  EXPECT_EQ(store->GetFloat("SensX", 9.0f), 9.0f);
  store->DeleteKey("never there");

  // Keys are outside input (a redeemed code is a key): quotes and SQL stay data.
  const std::string nasty = "x'); DROP TABLE prefs; --";
  store->SetInt(nasty, 1);
  store->SetInt("", 5);
  EXPECT_EQ(store->GetInt(nasty), 1);
  EXPECT_EQ(store->GetInt(""), 5);

  store->DeleteAll();
  EXPECT_EQ(store->Count(), 0u);
  EXPECT_FALSE(store->HasKey("Goals"));
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_P(StoreTest, ValuesSurviveReopen) {
  const std::string binary("a\0b\xff", 4);
  {
    auto store = Open();
    store->SetInt("min", INT_MIN);
    store->SetInt("max", INT_MAX);
    store->SetFloat("tenth", 0.1f);
    store->SetFloat("huge", -3.4028235e38f);
    store->SetFloat("tiny", 1e-45f);
    store->SetString("text", "已获得 500 金币!");
    store->SetString("binary", binary);
    store->SetString("empty", "");
    store->SetInt("gone", 1);
    store->DeleteKey("gone");
    store->SetInt("twice", 1);
    store->SetInt("twice", 2);
  }
  {
    auto store = Open();
    EXPECT_EQ(store->GetInt("min"), INT_MIN);
    EXPECT_EQ(store->GetInt("max"), INT_MAX);
    EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store->GetFloat("huge"), -3.4028235e38f);
    EXPECT_EQ(store->GetFloat("tiny"), 1e-45f);
    EXPECT_EQ(store->GetString("text"), "已获得 500 金币!");
    EXPECT_EQ(store->GetString("binary"), binary);
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetInt("twice"), 2);
    EXPECT_EQ(store->Count(), 9u);
    store->Save();
    store->DeleteAll();
  }
  EXPECT_EQ(Open()->Count(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_P(StoreTest, RefusesWhatItCannotKeep) {
  auto store = Open();
  store->SetFloat("SensX", 3.0f);
  store->SetFloat("SensX", std::numeric_limits<float>::quiet_NaN());
  store->SetFloat("SensX", std::numeric_limits<float>::infinity());
  EXPECT_EQ(store->GetFloat("SensX"), 3.0f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);

  const std::string longKey(PreferenceStore::kMaxKeyBytes + 1, 'k');
  store->SetInt(longKey, 1);
  EXPECT_FALSE(store->HasKey(longKey));
  store->SetString("big", std::string(PreferenceStore::kMaxStringBytes + 1, 'v'));
  EXPECT_FALSE(store->HasKey("big"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  // Refusals never reach the file.
  EXPECT_EQ(Open()->GetFloat("SensX"), 3.0f);
}

// Whatever is written over the file, the store starts fresh, says so, and
// keeps the old bytes beside it.
TEST_P(StoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  const Damage damages[] = {
      {"random bytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192, 7)); }},
      {"random bytes after a valid header",
       [](const fs::path& f) {
         std::string bytes = ReadBytes(f);
         bytes.resize(4096);
         const std::string noise = RandomBytes(bytes.size() - 100, 11);
         bytes.replace(100, noise.size(), noise);
         WriteBytes(f, bytes);
       }},
      {"another program's database",
       [](const fs::path& f) {
         fs::remove(f);
         RunSql(f, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
       }},
      {"our id, wrong table",
       [](const fs::path& f) {
         RunSql(f, "DROP TABLE prefs; CREATE TABLE prefs (key TEXT, value TEXT)");
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    log.Clear();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    {
      auto store = Open();
      store->SetInt("Goals", 12);
    }
    d.apply(File());
    const std::string damagedBytes = ReadBytes(File());

    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("Goals"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged")) << (log.Entries().empty() ? "" : log.Entries().back().text);
    const fs::path aside = File().string() + ".damaged-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_TRUE(ReadBytes(aside) == damagedBytes);

    store->SetInt("Goals", 4);
    store.reset();
    EXPECT_EQ(Open()->GetInt("Goals"), 4);
  }
}

// A key overwritten inside the file leaves the pages readable but out of
// order, which a quick check does not see: a later write could then miss the
// row it replaces and be lost at the next start. The store rebuilds its table
// instead, losing only the damaged row.
TEST_P(StoreTest, AKeyOverwrittenInTheFileCostsOnlyThatRow) {
  if (GetParam() != Kind::Plain) GTEST_SKIP() << "sealed key names cannot be found in the file";
  {
    auto store = Open();
    for (int i = 0; i < 10; ++i) store->SetInt("key" + std::to_string(i), i);
  }
  std::string bytes = ReadBytes(File());
  const size_t at = bytes.find("key4");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, std::string(4, '\0'));
  WriteBytes(File(), bytes);

  {
    auto store = Open();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "rebuilt"));
    EXPECT_FALSE(store->HasKey("key4"));
    for (int i = 0; i < 10; ++i) {
      if (i != 4) {
        EXPECT_EQ(store->GetInt("key" + std::to_string(i)), i) << i;
      }
    }
    for (int i = 0; i < 10; ++i) store->SetInt("key" + std::to_string(i), 100 + i);
  }
  auto store = Open();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(store->GetInt("key" + std::to_string(i)), 100 + i) << i;
}

TEST_P(StoreTest, EachDamageGetsItsOwnName) {
  for (int round = 1; round <= 2; ++round) {
    Open()->SetInt("n", round);
    WriteBytes(File(), RandomBytes(4096, static_cast<unsigned>(round)));
    Open();
    EXPECT_TRUE(fs::exists(File().string() + ".damaged-" + std::to_string(round)));
  }
}

// Stores are made whole before they appear under their name, so a file of 0
// bytes lost what it held: that is said, and a fresh store starts.
TEST_P(StoreTest, EmptyFileIsReportedAndAFreshStoreStarts) {
  WriteBytes(File(), "");
  auto store = Open();
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "the file is empty (0 bytes)"));
  EXPECT_TRUE(fs::exists(File().string() + ".damaged-1"));
  store->SetInt("a", 1);
  store.reset();
  EXPECT_EQ(Open()->GetInt("a"), 1);
}

// A file whose header names a newer writer opens for reading only: every
// write to it fails. What it holds is read, and it is rewritten into a fresh
// store, so nothing earned afterwards is lost at the next start.
TEST_P(StoreTest, AFileThatOpensOnlyForReadingIsCopiedIntoAFreshStore) {
  {
    auto store = Open();
    store->SetInt("PlayerMoney", 350);
    store->SetString("PlayerName", "keeper");
  }
  std::string bytes = ReadBytes(File());
  ASSERT_GT(bytes.size(), 19u);
  bytes[18] = 3;  // the file format's write version: past what this reader may write
  WriteBytes(File(), bytes);
  {
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be written"));
    EXPECT_TRUE(fs::exists(File().string() + ".damaged-1"));
    EXPECT_EQ(store->GetInt("PlayerMoney"), 350);
    store->AddInt("PlayerMoney", 25);
    store->Save();
  }
  auto again = Open();
  EXPECT_EQ(again->GetInt("PlayerMoney"), 375);
  EXPECT_EQ(again->GetString("PlayerName"), "keeper");
}

// Another copy of the game on the same files: changes made with AddInt add
// up, whichever copy made them, and each sees the other's after Reload.
TEST_P(StoreTest, TwoCopiesAddUpTheirChanges) {
  auto a = Open();
  auto b = Open();
  ASSERT_TRUE(a->IsPersistent());
  ASSERT_TRUE(b->IsPersistent());
  EXPECT_EQ(a->AddInt("PlayerMoney", 40, 2000), 2040);
  EXPECT_EQ(b->GetInt("PlayerMoney", 2000), 2000);  // b read before a's change
  EXPECT_EQ(b->AddInt("PlayerMoney", 30, 2000), 2070);
  EXPECT_EQ(a->AddInt("PlayerMoney", -70, 2000), 2000);
  // A spend the stored balance cannot pay is refused by what is stored, not by a's memory.
  EXPECT_EQ(b->UpdateInt("PlayerMoney", 2000, [](int v) { return v >= 2001 ? std::optional<int>(v - 2001) : std::nullopt; }),
            std::nullopt);
  EXPECT_EQ(a->AddInt("Goals", 1), 1);
  b->Reload();
  EXPECT_EQ(b->GetInt("Goals"), 1);
  EXPECT_EQ(b->GetInt("PlayerMoney"), 2000);
  a.reset();
  b.reset();
  EXPECT_EQ(Open()->GetInt("PlayerMoney"), 2000);
  EXPECT_EQ(AddInt_Limits(*Open()), INT_MAX);

  // A list both copies add to keeps both additions.
  auto c = Open();
  auto d = Open();
  const auto add = [](std::string item) {
    return [item](const std::string& stored) -> std::optional<std::string> {
      return stored.empty() ? item : stored + "," + item;
    };
  };
  c->UpdateString("UnlockedItems", add("hat"));
  EXPECT_EQ(d->UpdateString("UnlockedItems", add("boots")), "hat,boots");
  EXPECT_EQ(c->UpdateString("UnlockedItems", [](const std::string&) { return std::nullopt; }), std::nullopt);
  EXPECT_EQ(c->GetString("UnlockedItems"), "hat");  // a refused change leaves memory as read
}

// Copies of the game starting at the same moment on a folder with no store
// yet: every one gets the same key and the same file, none falls back to
// memory or takes another's half-made file for damage.
TEST_P(StoreTest, CopiesStartingTogetherOnANewFolderShareOneStore) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    constexpr int kCopies = 8;
    std::vector<std::thread> copies;
    std::atomic<int> persistent{0};
    std::vector<Log> logs(kCopies);
    for (int i = 0; i < kCopies; ++i) {
      copies.emplace_back([&, i] {
        logs[i].SetEcho(false);
        std::unique_ptr<PreferenceStore> store;
        if (GetParam() == Kind::Plain)
          store = std::make_unique<PlayerPrefs>(File(), logs[i]);
        else
          store = std::make_unique<SecurePlayerPrefs>(File(), KeyFile(), logs[i]);
        if (store->IsPersistent()) ++persistent;
        store->AddInt("Goals", 1);
      });
    }
    for (std::thread& t : copies) t.join();
    EXPECT_EQ(persistent.load(), kCopies);
    for (const Log& l : logs) {
      EXPECT_EQ(l.Count(LogLevel::Warning), 0u);
      EXPECT_EQ(l.Count(LogLevel::Error), 0u);
    }
    EXPECT_EQ(Open()->GetInt("Goals"), kCopies);
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
  }
}

TEST_P(StoreTest, UnusableDirectoryKeepsValuesInMemory) {
  WriteBytes(dir.path() / "not-a-dir", "x");
  std::unique_ptr<PreferenceStore> store;
  if (GetParam() == Kind::Plain)
    store = std::make_unique<PlayerPrefs>(dir.path() / "not-a-dir" / "prefs.db", log);
  else
    store = std::make_unique<SecurePlayerPrefs>(dir.path() / "not-a-dir" / "s.db", dir.path() / "not-a-dir" / "s.key",
                                                log);
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("Goals", 2);
  EXPECT_EQ(store->GetInt("Goals"), 2);
  store->Save();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory only"));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Kind::Plain, Kind::Secure),
                         [](const auto& info) { return info.param == Kind::Plain ? "Plain" : "Secure"; });

class SecureStoreTest : public ::testing::Test {
 protected:
  SecureStoreTest() { log.SetEcho(false); }
  fs::path File() const { return dir.path() / "secure-prefs.db"; }
  fs::path KeyFile() const { return dir.path() / "secure-prefs.key"; }
  SecurePlayerPrefs Open() { return SecurePlayerPrefs(File(), KeyFile(), log); }

  TempDir dir;
  Log log;
};

TEST_F(SecureStoreTest, NothingIsReadableInItsFiles) {
  const std::string name = "PlayerMoneyKeyName";
  const std::string value = "coins-4242-value";
  {
    SecurePlayerPrefs store = Open();
    store.SetString(name, value);
    store.SetInt("Goals", 987654321);
    // While open the rows sit in the WAL file; check every file.
    const std::string bytes = AllBytesIn(dir.path());
    EXPECT_EQ(bytes.find(name), std::string::npos);
    EXPECT_EQ(bytes.find(value), std::string::npos);
    EXPECT_EQ(bytes.find("987654321"), std::string::npos);
    EXPECT_EQ(bytes.find("Goals"), std::string::npos);
  }
  const std::string bytes = AllBytesIn(dir.path());
  EXPECT_EQ(bytes.find(name), std::string::npos);
  EXPECT_EQ(bytes.find(value), std::string::npos);

  // The same search does find them in a plain store, so it can fail.
  PlayerPrefs plain(dir.path() / "prefs.db", log);
  plain.SetString(name, value);
  plain.Save();
  plain.WaitSaved();
  const std::string plainBytes = ReadBytes(dir.path() / "prefs.db");
  EXPECT_NE(plainBytes.find(name), std::string::npos);
  EXPECT_NE(plainBytes.find(value), std::string::npos);
}

TEST_F(SecureStoreTest, KeyFileIsPrivate) {
  Open().SetInt("a", 1);
  struct stat st {};
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Widened by someone: made private again, values still open.
  ASSERT_EQ(chmod(KeyFile().c_str(), 0644), 0);
  EXPECT_EQ(Open().GetInt("a"), 1);
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "readable by others"));
}

TEST_F(SecureStoreTest, PlainStoreCannotReadIt) {
  Open().SetInt("PlayerMoney", 500);
  // Side by side in one directory the plain store sees none of it.
  PlayerPrefs sideBySide(dir.path() / "prefs.db", log);
  EXPECT_FALSE(sideBySide.HasKey("PlayerMoney"));

  // Pointed at the secure file itself, it refuses it as not its own and
  // keeps the bytes aside.
  const fs::path copy = dir.path() / "copy.db";
  fs::copy_file(File(), copy);
  const std::string original = ReadBytes(copy);
  PlayerPrefs wrong(copy, log);
  EXPECT_EQ(wrong.Count(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a file of this store"));
  EXPECT_TRUE(ReadBytes(copy.string() + ".damaged-1") == original);
}

// The row a key is filed under, as an SQL blob literal.
std::string RowLiteral(const fs::path& keyFile, const char* key) {
  Log quiet;
  quiet.SetEcho(false);
  PrefsSealer sealer;
  EXPECT_TRUE(sealer.Load(keyFile, "test", quiet));
  static const char* const kHex = "0123456789ABCDEF";
  std::string literal = "x'";
  for (const unsigned char b : sealer.RowId(key)) literal += {kHex[b >> 4], kHex[b & 15]};
  return literal + "'";
}

// Byte 31 of the sealed value changed: to 0, or to 1 where it was 0 already
// (a random byte of the seal is 0 once in 256 stores).
void FlipRow(const fs::path& file, const fs::path& keyFile, const char* key) {
  RunSql(file, ("UPDATE prefs SET value = substr(value, 1, 30) || "
                "CASE WHEN substr(value, 31, 1) = x'00' THEN x'01' ELSE x'00' END || substr(value, 32) WHERE key = " +
                RowLiteral(keyFile, key))
                   .c_str());
}

// Damage confined to what is damaged: each case with what must survive it.
// A row that does not open costs that row; a damaged or missing key is never
// replaced while sealed rows exist (the store then runs in memory and leaves
// its file alone, so the right key brings everything back).
TEST_F(SecureStoreTest, EachDamageCostsOnlyWhatItHits) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& key)> damage;
    int money;        // what PlayerMoney reads after the damage (2000: the default)
    int goals;        // what Goals reads
    bool persistent;  // whether the store still writes to its file
    const char* said; // what the log must say
    int moneyWithKeyBack;  // after the damaged key is put back (-1: not a key case)
  };
  const Case cases[] = {
      {"the coins row's byte flipped", [](const fs::path& file, const fs::path& key) { FlipRow(file, key, "PlayerMoney"); },
       2000, 7, true, "1 of 3 rows", -1},
      {"the goals row's byte flipped", [](const fs::path& file, const fs::path& key) { FlipRow(file, key, "Goals"); },
       100, 0, true, "1 of 3 rows", -1},
      {"the goals row given the coins row's value",
       [](const fs::path& file, const fs::path& key) {
         RunSql(file, ("UPDATE prefs SET value = (SELECT value FROM prefs WHERE key = " + RowLiteral(key, "PlayerMoney") +
                       ") WHERE key = " + RowLiteral(key, "Goals"))
                          .c_str());
       },
       100, 0, true, "1 of 3 rows", -1},
      {"key file garbage", [](const fs::path&, const fs::path& key) { WriteBytes(key, RandomBytes(36, 3)); }, 2000, 0, false,
       "no new key is made", 100},
      {"key file cut short",
       [](const fs::path&, const fs::path& key) { WriteBytes(key, ReadBytes(key).substr(0, 10)); }, 2000, 0, false,
       "no new key is made", 100},
      {"key file missing", [](const fs::path&, const fs::path& key) { fs::rename(key, key.string() + ".damaged-1"); },
       2000, 0, false, "is missing", 100},
      {"store of 0 bytes", [](const fs::path& file, const fs::path&) { WriteBytes(file, ""); }, 2000, 0, true, "0 bytes", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    {
      SecurePlayerPrefs store = Open();
      store.SetInt("PlayerMoney", 100);
      store.SetInt("Goals", 7);
      store.SetString("PlayerName", "keeper");
    }
    const std::string storeBefore = ReadBytes(File());
    c.damage(File(), KeyFile());
    {
      SecurePlayerPrefs store = Open();
      EXPECT_EQ(store.IsPersistent(), c.persistent);
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.said) || log.Contains(LogLevel::Error, c.said));
      EXPECT_EQ(store.GetInt("PlayerMoney", 2000), c.money);
      EXPECT_EQ(store.GetInt("Goals"), c.goals);
      if (std::string_view(c.said) == "1 of 3 rows") {
        // A lost row costs only itself: the untouched one is still there too.
        EXPECT_EQ(store.GetString("PlayerName"), "keeper");
        EXPECT_FALSE(fs::exists(File().string() + ".damaged-1"));
      }
      // Play goes on in memory; nothing of it reaches a file it cannot read.
      store.AddInt("PlayerMoney", 5, 2000);
    }
    if (c.moneyWithKeyBack >= 0) {
      EXPECT_TRUE(ReadBytes(File()) == storeBefore);
      EXPECT_FALSE(fs::exists(KeyFile()));
      EXPECT_TRUE(fs::exists(KeyFile().string() + ".damaged-1"));
    }
  }
}

// The key file that went aside is the one that opens the store again.
TEST_F(SecureStoreTest, TheKeptKeyBringsTheBalanceBack) {
  Open().SetInt("PlayerMoney", 100);
  const std::string key = ReadBytes(KeyFile());
  WriteBytes(KeyFile(), "x");
  EXPECT_FALSE(Open().IsPersistent());
  EXPECT_FALSE(Open().IsPersistent());  // and again: a missing key is no licence either
  WriteBytes(KeyFile(), key);
  fs::permissions(KeyFile(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Open().GetInt("PlayerMoney"), 100);
}

TEST_F(SecureStoreTest, KeyFromAnotherInstallOpensNothing) {
  Open().SetInt("PlayerMoney", 100);
  TempDir other;
  SecurePlayerPrefs(other.path() / "s.db", other.path() / "s.key", log).SetInt("x", 1);
  fs::copy_file(other.path() / "s.key", KeyFile(), fs::copy_options::overwrite_existing);

  SecurePlayerPrefs store = Open();
  EXPECT_FALSE(store.HasKey("PlayerMoney"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "none of its 1 rows can be read"));
  EXPECT_TRUE(fs::exists(File().string() + ".damaged-1"));
  store.SetInt("PlayerMoney", 7);
  EXPECT_EQ(Open().GetInt("PlayerMoney"), 7);
}

// With no sealed rows there is nothing to lose: a damaged key is kept aside
// and a new one made.
TEST_F(SecureStoreTest, DamagedKeyOfAnEmptyStoreIsReplaced) {
  const std::string garbage = RandomBytes(36, 3);
  WriteBytes(KeyFile(), garbage);
  SecurePlayerPrefs store = Open();
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be read"));
  EXPECT_EQ(ReadBytes(KeyFile().string() + ".damaged-1"), garbage);
  EXPECT_EQ(fs::file_size(KeyFile()), 36u);
  store.SetInt("PlayerMoney", 9);
  EXPECT_EQ(Open().GetInt("PlayerMoney"), 9);
}

// The file broken while the game runs: the next write finds it, and the
// values in memory are all written to a fresh file.
TEST(PrefsRecovery, FileBrokenWhileRunningLosesNothing) {
  TempDir dir;
  Log log;
  log.SetEcho(false);
  const fs::path file = dir.path() / "prefs.db";
  PlayerPrefs store(file, log);
  store.SetInt("Goals", 3);
  store.SetString("HUDLayout2", "layout");
  store.Save();
  // Everything SQLite keeps on disk is overwritten, its shared index too, so
  // the next write cannot trust any cached page.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path f = file.string() + suffix;
    if (fs::exists(f)) WriteBytes(f, RandomBytes(std::max<size_t>(fs::file_size(f), 4096), 5));
  }
  store.SetInt("MS", 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged"));
  EXPECT_TRUE(fs::exists(file.string() + ".damaged-1"));

  PlayerPrefs reopened(file, log);
  EXPECT_EQ(reopened.GetInt("Goals"), 3);
  EXPECT_EQ(reopened.GetString("HUDLayout2"), "layout");
  EXPECT_EQ(reopened.GetInt("MS"), 1);
}

// A file another copy of the game holds locked is healthy: it must not be
// moved aside; the store works in memory instead. (Waits out the 2 s busy timeout.)
TEST(PrefsLocking, LockedFileIsLeftAlone) {
  TempDir dir;
  Log log;
  log.SetEcho(false);
  const fs::path file = dir.path() / "prefs.db";
  const auto Open = [&] { return std::make_unique<PlayerPrefs>(file, log); };
  Open()->SetInt("Goals", 5);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    auto store = Open();
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("Goals", 6);
    EXPECT_EQ(store->GetInt("Goals"), 6);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory only"));
  }
  sqlite3_close(other);
  EXPECT_FALSE(fs::exists(file.string() + ".damaged-1"));
  EXPECT_EQ(Open()->GetInt("Goals"), 5);
}

TEST(PrefsService, WorldStoresLiveInTheDataDirectory) {
  TempDir dir;
  {
    World world;
    world.log().SetEcho(false);
    world.Service<Application>().SetDataDirectory(dir.path() / "game");
    world.Service<PlayerPrefs>().SetInt("ResolutionIndex", 1);
    world.Service<SecurePlayerPrefs>().SetInt("PlayerMoney", 30);
    EXPECT_EQ(world.Service<PlayerPrefs>().FilePath(), dir.path() / "game" / PlayerPrefs::kFileName);
  }
  EXPECT_TRUE(fs::exists(dir.path() / "game" / SecurePlayerPrefs::kKeyFileName));
  World world;
  world.log().SetEcho(false);
  world.Service<Application>().SetDataDirectory(dir.path() / "game");
  EXPECT_EQ(world.Service<PlayerPrefs>().GetInt("ResolutionIndex"), 1);
  EXPECT_EQ(world.Service<SecurePlayerPrefs>().GetInt("PlayerMoney"), 30);
}

TEST(PrefsService, WorldsWithoutDataDirectoryShareNothing) {
  World a, b;
  a.log().SetEcho(false);
  b.log().SetEcho(false);
  a.Service<SecurePlayerPrefs>().SetInt("PlayerMoney", 30);
  EXPECT_FALSE(a.Service<SecurePlayerPrefs>().IsPersistent());
  EXPECT_FALSE(b.Service<SecurePlayerPrefs>().HasKey("PlayerMoney"));
  EXPECT_EQ(a.Service<SecurePlayerPrefs>().GetInt("PlayerMoney"), 30);
}

}  // namespace
}  // namespace soccer
