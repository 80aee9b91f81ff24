// libFuzzer target: the preference stores opening a damaged file.
//
// Input: one byte of flags, then either a whole file or damage to a store
// this process wrote itself (so the secure store's rows are sealed with the
// key it holds, and the damage lands among rows it can open).
//   flags bit 0: the secure store (else the plain one)
//   flags bit 1: the rest is the whole file; else records of
//                [u16 offset][u8 length][bytes] written over the good file
//                (offsets wrap), and a final u16 the file is cut to when
//                flags bit 2 is set.
//
// Whatever the file holds: opening never crashes; a value written while the
// store says it is persistent is there after a restart; and the secure store
// gives back only what was sealed under a key (a damaged sealed row is lost,
// never read as another value).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProbeKey = "FuzzProbe";
constexpr int kProbeValue = 424242;

// The values of the good file.
const std::vector<std::pair<std::string, std::string>>& Strings() {
  static const std::vector<std::pair<std::string, std::string>> v{
      {"PlayerName", "Keeper"}, {"SelectedSkills", "PowerShot,PerfectPass"}, {"HUDLayout2", "1I2I1I3I4I1I"}};
  return v;
}
const std::vector<std::pair<std::string, int>>& Ints() {
  static const std::vector<std::pair<std::string, int>> v{
      {"PlayerMoney", 2600}, {"Goals", 12}, {"Passes", 40}, {"Assists", 3}, {"MVP", 1}, {"ResolutionIndex", 2}};
  return v;
}

struct Files {
  fs::path dir;
  fs::path db;
  fs::path key;
  std::string goodKey;  // the key file the good secure file was sealed with
  std::string plainImage, secureImage;
};

std::unique_ptr<soccer::PreferenceStore> Open(const Files& f, bool secure, soccer::Log& log) {
  if (secure) return std::make_unique<soccer::SecurePlayerPrefs>(f.db, f.key, log);
  return std::make_unique<soccer::PlayerPrefs>(f.db, log);
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, std::string_view bytes, mode_t mode) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// Empties the folder the stores write in. Listing it for every input costs
// more than the stores' own file calls, so the names a store makes are
// removed by name (moved-aside copies are numbered from 1 without gaps);
// the folder is then removed, which only an empty one allows, so anything
// else left behind is still found and the whole folder goes the slow way.
void Clear(const Files& f) {
  const auto unlinkFile = [](const fs::path& p) { return ::unlink(p.c_str()) == 0; };
  const auto unlinkWithSidecars = [&](const fs::path& p) {
    const bool was = unlinkFile(p);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) unlinkFile(fs::path(p) += suffix);
    return was;
  };
  unlinkWithSidecars(f.db);
  for (int n = 1; unlinkWithSidecars(fs::path(f.db) += ".damaged-" + std::to_string(n)); ++n) {
  }
  unlinkFile(f.key);
  for (int n = 1; unlinkFile(fs::path(f.key) += ".damaged-" + std::to_string(n)); ++n) {
  }
  if (::rmdir(f.dir.c_str()) != 0) {
    std::error_code ec;
    fs::remove_all(f.dir, ec);
  }
  if (::mkdir(f.dir.c_str(), 0700) != 0) std::abort();
}

std::string MakeImage(const Files& f, bool secure) {
  Clear(f);
  if (secure) WriteAll(f.key, f.goodKey, 0600);
  soccer::Log log;
  log.SetEcho(false);
  {
    auto store = Open(f, secure, log);
    for (const auto& [k, v] : Strings()) store->SetString(k, v);
    for (const auto& [k, v] : Ints()) store->SetInt(k, v);
    store->SetFloat("SensX", 0.75f);
    store->Save();
    if (!store->IsPersistent()) std::abort();
  }
  // Closing the last connection folds the write-ahead log into the file.
  return ReadAll(f.db);
}

Files& Setup() {
  static Files f = [] {
    Files n;
    n.dir = fs::temp_directory_path() / ("soccer-fuzz-prefs-" + std::to_string(::getpid()));
    fs::remove_all(n.dir);
    fs::create_directories(n.dir);
    n.db = n.dir / "prefs.db";
    n.key = n.dir / "prefs.key";
    {
      soccer::Log log;
      log.SetEcho(false);
      soccer::SecurePlayerPrefs make(n.db, n.key, log);  // makes the key
    }
    n.goodKey = ReadAll(n.key);
    n.plainImage = MakeImage(n, false);
    n.secureImage = MakeImage(n, true);
    std::atexit([] { fs::remove_all(Setup().dir); });
    return n;
  }();
  return f;
}

// What the stores said, then the reason: a reproducer explains itself.
[[noreturn]] void Fail(const soccer::Log& log, const char* why) {
  for (const soccer::LogEntry& e : log.Entries()) std::fprintf(stderr, "log: %s\n", e.text.c_str());
  std::fprintf(stderr, "prefs_file: %s\n", why);
  std::abort();
}

std::string Damage(std::string image, const uint8_t* data, size_t size, bool cut) {
  size_t pos = 0;
  if (cut && size >= 2) {
    const size_t to = (data[size - 2] | (data[size - 1] << 8)) % (image.size() + 1);
    image.resize(to);
    size -= 2;
  }
  while (pos + 3 <= size && !image.empty()) {
    const size_t offset = (data[pos] | (data[pos + 1] << 8)) % image.size();
    const size_t length = std::min<size_t>(data[pos + 2], size - pos - 3);
    for (size_t i = 0; i < length; ++i) image[(offset + i) % image.size()] = static_cast<char>(data[pos + 3 + i]);
    pos += 3 + length;
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Files& f = Setup();
  const bool secure = data[0] & 1;
  const bool whole = data[0] & 2;
  const bool cut = data[0] & 4;
  const std::string file = whole ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                 : Damage(secure ? f.secureImage : f.plainImage, data + 1, size - 1, cut);
  Clear(f);
  if (secure) WriteAll(f.key, f.goodKey, 0600);
  WriteAll(f.db, file, 0600);

  soccer::Log log;
  log.SetEcho(false);
  bool persistent = false;
  {
    auto store = Open(f, secure, log);
    if (secure && !whole) {
      // Sealed rows either open to what was sealed or are lost.
      for (const auto& [k, v] : Strings())
        if (store->HasKey(k) && store->GetString(k) != v) Fail(log, "a damaged sealed string opened as another value");
      for (const auto& [k, v] : Ints())
        if (store->HasKey(k) && store->GetInt(k, v + 1) != v) Fail(log, "a damaged sealed number opened as another value");
    }
    (void)store->GetFloat("SensX");
    store->SetInt(kProbeKey, kProbeValue);
    store->SetString("PlayerName", "Striker");
    store->Save();
    persistent = store->IsPersistent();
    if (store->GetInt(kProbeKey) != kProbeValue) Fail(log, "a value just set is not there");
  }
  if (persistent) {
    auto again = Open(f, secure, log);
    if (again->GetInt(kProbeKey) != kProbeValue) Fail(log, "a value set in a persistent store is lost on restart");
    if (again->GetString("PlayerName") != "Striker") Fail(log, "a value changed in a persistent store is old on restart");
  }
  return 0;
}
