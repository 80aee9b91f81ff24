#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs/PrefValue.h"
#include "engine/prefs/PrefsFile.h"

namespace soccer {

class Log;

// A key-value store of int, float and string values that survives restarts.
// PlayerPrefs and SecurePlayerPrefs are the two the game uses; this is what
// they share: the typed API, the in-memory copy every read is served from,
// and writing each change to the store's file at once.
//
// Two copies of the game may share one store. A value both may change (coins,
// statistics) is changed with AddInt or UpdateInt, which read the file's
// value and write the result in one transaction, never this copy's cached
// total; Reload() takes in what other copies wrote.
//
// Types are kept: GetInt on a key that holds a float or a string gives the
// default, as does any Get of a missing key; a Set of another type replaces
// the value and its type. Keys may be any bytes (a redeemed code is a key)
// up to kMaxKeyBytes. Main thread only.
//
// Nothing here throws or stops the game: a file that cannot be used leaves
// the store working in memory with an error in the log.
class PreferenceStore {
 public:
  static constexpr size_t kMaxKeyBytes = 1024;
  static constexpr size_t kMaxStringBytes = 1 << 20;
  static constexpr size_t kMaxEntries = 65536;
  static constexpr size_t kMaxTotalBytes = 32u << 20;

  virtual ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  // A value that is not finite is refused with a warning (SQLite cannot keep NaN).
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Adds delta to the stored int (defaultValue when there is none, or it is
  // not an int), held at the int limits, and gives the new value.
  int AddInt(std::string_view key, long long delta, int defaultValue = 0);
  // Writes change(stored value) in one transaction; when change gives
  // nothing, nothing is written and nothing is returned (a purchase refused
  // for want of coins).
  std::optional<int> UpdateInt(std::string_view key, int defaultValue,
                               const std::function<std::optional<int>(int)>& change);
  // The same for a string (empty when there is none): a list two copies
  // may both add to.
  std::optional<std::string> UpdateString(std::string_view key,
                                          const std::function<std::optional<std::string>(const std::string&)>& change);
  // Reads the file again (what other copies of the game wrote meanwhile).
  void Reload();
  // Writes again what a failed write left in memory only, and asks for
  // everything to be made durable on disk. Each change is already in the
  // file (safe from a kill) when made; the flush to the disk itself runs off
  // the calling thread, so this never waits for the disk.
  void Save();
  // Blocks until the flushes asked for so far are done (tests, before exit).
  void WaitSaved();

  // False when the store lives in memory only (no data directory, or its file
  // could not be used).
  bool IsPersistent() const;
  // The store's file; empty when in memory only.
  std::filesystem::path FilePath() const;
  size_t Count() const { return entries_.size(); }

 protected:
  PreferenceStore(std::string storeName, Log& log);

  // Opens the file and loads it; a derived constructor calls this once it can
  // encode rows. Without a call the store lives in memory.
  void Attach(const std::filesystem::path& file, uint32_t applicationId);

  // How a derived store files a key and its value as row bytes, and back.
  virtual std::string RowKey(std::string_view key) const = 0;
  virtual std::string RowValue(std::string_view rowKey, std::string_view key, const PrefValue& value) const = 0;
  virtual bool DecodeRow(std::string_view rowKey, std::string_view rowValue, std::string& key,
                         PrefValue& value) const = 0;

  const std::string storeName_;
  Log& log_;

 private:
  template <class T>
  const T* Find(std::string_view key) const;
  void Set(std::string_view key, PrefValue value);
  bool Remember(std::string_view key, PrefValue value);
  bool WriteRow(std::string_view key);
  // change(stored value, or null for none or one that does not open) in one transaction.
  using ValueChange = std::function<std::optional<PrefValue>(const PrefValue* stored)>;
  PrefsFile::Status UpdateInFile(std::string_view key, const ValueChange& change, std::optional<PrefValue>& result);
  // `again`: a reload, which keeps what it holds when the file is busy.
  void Load(bool again = false);
  void WriteFailed(bool damaged);
  void Rewrite();
  static size_t Bytes(std::string_view key, const PrefValue& value);

  std::map<std::string, PrefValue, std::less<>> entries_;
  size_t totalBytes_ = 0;
  std::unique_ptr<PrefsFile> file_;
  // What failed to reach the file, for Save() to write again.
  std::set<std::string, std::less<>> dirty_;
  std::map<std::string, long long, std::less<>> pendingDeltas_;
  std::map<std::string, int, std::less<>> pendingDefaults_;
  bool eraseAllPending_ = false;
};

}  // namespace soccer
