#include "engine/prefs/PreferenceStore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsFile.h"

namespace soccer {

PreferenceStore::PreferenceStore(std::string storeName, Log& log) : storeName_(std::move(storeName)), log_(log) {}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::Attach(const std::filesystem::path& file, uint32_t applicationId) {
  file_ = std::make_unique<PrefsFile>(file, applicationId, storeName_, log_);
  if (!file_->Open()) {
    file_.reset();
    return;
  }
  Load();
}

void PreferenceStore::Load(bool again) {
  std::vector<PrefsFile::Row> rows;
  const PrefsFile::Status status = file_->ReadAll(rows);
  if (again && status == PrefsFile::Status::Failed) {
    // Locked for longer than the busy wait: what this copy holds is still
    // whole, and the file is still good for the next write.
    log_.Warning(storeName_ + ": could not read " + file_->Path().string() + " again; keeping the values read before");
    return;
  }
  entries_.clear();
  totalBytes_ = 0;
  if (status == PrefsFile::Status::Damaged) {
    if (!file_->MoveAsideAndRestart("cannot be read")) file_.reset();
    return;
  }
  if (status == PrefsFile::Status::Failed) {
    // Not damage, so the file stays as it is; writing to a file we could not
    // read might clobber what is in it.
    log_.Error(storeName_ + ": values are kept in memory only");
    file_.reset();
    return;
  }
  // A row that does not open costs that row only: the others are whole, and
  // the bad one stays in the file (a later write of its key replaces it).
  size_t unreadable = 0, over = 0;
  for (PrefsFile::Row& row : rows) {
    std::string key;
    PrefValue value;
    if (!DecodeRow(row.first, row.second, key, value)) {
      ++unreadable;
    } else if (key.size() > kMaxKeyBytes || Bytes(key, value) > kMaxStringBytes + kMaxKeyBytes ||
               entries_.size() >= kMaxEntries || totalBytes_ + Bytes(key, value) > kMaxTotalBytes) {
      ++over;
    } else {
      totalBytes_ += Bytes(key, value);
      entries_.emplace(std::move(key), std::move(value));
    }
  }
  if (unreadable > 0 && unreadable == rows.size()) {
    // Not one row opens: the rows are whole but were sealed with another
    // key. They are kept aside with the file for a key that opens them.
    entries_.clear();
    totalBytes_ = 0;
    if (!file_->MoveAsideAndRestart("none of its " + std::to_string(rows.size()) + " rows can be read")) file_.reset();
    return;
  }
  if (unreadable > 0)
    log_.Error(storeName_ + ": " + std::to_string(unreadable) + " of " + std::to_string(rows.size()) + " rows in " +
               file_->Path().string() + " cannot be read; their values are lost, the other " +
               std::to_string(rows.size() - unreadable) + " are kept");
  if (over > 0)
    log_.Error(storeName_ + ": " + std::to_string(over) + " rows in " + file_->Path().string() +
               " are beyond what a store may hold and were left out");
  // Known only once the file's first page is read. Every later write would
  // fail while the store looked persistent: what was read goes into a fresh
  // file instead.
  if (!file_->IsWritable()) {
    if (!file_->MoveAsideAndRestart("cannot be written")) {
      file_.reset();
      return;
    }
    Rewrite();
  }
}

void PreferenceStore::Reload() {
  if (!file_) return;
  // What only memory holds must reach the file first, or reading it would drop it.
  if (!dirty_.empty() || !pendingDeltas_.empty() || eraseAllPending_) Save();
  if (!file_ || !dirty_.empty() || !pendingDeltas_.empty() || eraseAllPending_) return;
  Load(true);
}

size_t PreferenceStore::Bytes(std::string_view key, const PrefValue& value) {
  const std::string* s = std::get_if<std::string>(&value);
  return key.size() + (s ? s->size() : sizeof(float));
}

template <class T>
const T* PreferenceStore::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    log_.Warning(storeName_ + ": refused a value that is not a finite number for \"" +
                 std::string(key.substr(0, 100)) + "\"");
    return;
  }
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (value.size() > kMaxStringBytes) {
    log_.Error(storeName_ + ": refused a string of " + std::to_string(value.size()) + " bytes for \"" +
               std::string(key.substr(0, 100)) + "\"");
    return;
  }
  Set(key, std::string(value));
}

bool PreferenceStore::Remember(std::string_view key, PrefValue value) {
  if (key.size() > kMaxKeyBytes) {
    log_.Error(storeName_ + ": refused a key of " + std::to_string(key.size()) + " bytes");
    return false;
  }
  auto it = entries_.find(key);
  const size_t oldBytes = it == entries_.end() ? 0 : Bytes(key, it->second);
  const size_t newBytes = Bytes(key, value);
  if ((it == entries_.end() && entries_.size() >= kMaxEntries) ||
      totalBytes_ - oldBytes + newBytes > kMaxTotalBytes) {
    log_.Error(storeName_ + ": full; refused \"" + std::string(key.substr(0, 100)) + "\"");
    return false;
  }
  if (it == entries_.end()) it = entries_.emplace(std::string(key), PrefValue{}).first;
  it->second = std::move(value);
  totalBytes_ = totalBytes_ - oldBytes + newBytes;
  return true;
}

void PreferenceStore::Set(std::string_view key, PrefValue value) {
  if (!Remember(key, std::move(value))) return;
  if (const auto pending = pendingDeltas_.find(key); pending != pendingDeltas_.end()) pendingDeltas_.erase(pending);
  if (file_ && !WriteRow(key)) dirty_.emplace(key);
}

bool PreferenceStore::WriteRow(std::string_view key) {
  const auto it = entries_.find(key);
  const std::string rowKey = RowKey(key);
  const PrefsFile::Status s =
      it == entries_.end() ? file_->Erase(rowKey) : file_->Put(rowKey, RowValue(rowKey, key, it->second));
  if (s == PrefsFile::Status::Ok) return true;
  WriteFailed(s == PrefsFile::Status::Damaged);
  return !file_ || s == PrefsFile::Status::Damaged;  // a fresh file was written whole, or there is none
}

int PreferenceStore::AddInt(std::string_view key, long long delta, int defaultValue) {
  return *UpdateInt(key, defaultValue, [delta](int v) -> std::optional<int> {
    const long long sum = static_cast<long long>(v) + delta;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
  });
}

PrefsFile::Status PreferenceStore::UpdateInFile(std::string_view key, const ValueChange& change,
                                                std::optional<PrefValue>& result) {
  result.reset();
  const std::string rowKey = RowKey(key);
  bool applied = false;
  return file_->Update(
      rowKey,
      [&](const std::string* old) -> std::optional<std::string> {
        // The file's value, not this copy's: another copy may have changed it.
        std::string storedKey;
        PrefValue stored;
        const bool readable = old && DecodeRow(rowKey, *old, storedKey, stored);
        result = change(readable ? &stored : nullptr);
        if (!result) return std::nullopt;
        return RowValue(rowKey, key, *result);
      },
      applied);
}

std::optional<int> PreferenceStore::UpdateInt(std::string_view key, int defaultValue,
                                              const std::function<std::optional<int>(int)>& change) {
  const auto fromMemory = [&]() -> std::optional<int> {
    const std::optional<int> next = change(GetInt(key, defaultValue));
    if (next && !Remember(key, *next)) return std::nullopt;
    return next;
  };
  if (!file_) return fromMemory();
  if (dirty_.count(key) || pendingDeltas_.count(key)) Save();  // older changes of this key go first

  std::optional<PrefValue> result;
  const PrefsFile::Status s = UpdateInFile(
      key,
      [&](const PrefValue* stored) -> std::optional<PrefValue> {
        const int base = stored && std::holds_alternative<int>(*stored) ? std::get<int>(*stored) : defaultValue;
        const std::optional<int> next = change(base);
        return next ? std::optional<PrefValue>(*next) : std::nullopt;
      },
      result);
  if (s == PrefsFile::Status::Ok) {
    if (!result || !Remember(key, *result)) return std::nullopt;
    return std::get<int>(*result);
  }
  // The file could not take it now: the change stands in memory and goes to
  // the file as a change, not as a total, at the next Save.
  const int before = GetInt(key, defaultValue);
  const std::optional<int> next = fromMemory();
  if (next) pendingDeltas_[std::string(key)] += static_cast<long long>(*next) - before;
  pendingDefaults_[std::string(key)] = defaultValue;
  WriteFailed(s == PrefsFile::Status::Damaged);
  return next;
}

std::optional<std::string> PreferenceStore::UpdateString(
    std::string_view key, const std::function<std::optional<std::string>(const std::string&)>& change) {
  const auto fromMemory = [&]() -> std::optional<std::string> {
    std::optional<std::string> next = change(GetString(key));
    if (next && (next->size() > kMaxStringBytes || !Remember(key, *next))) return std::nullopt;
    return next;
  };
  if (!file_) return fromMemory();
  if (dirty_.count(key)) Save();

  std::optional<PrefValue> result;
  const PrefsFile::Status s = UpdateInFile(
      key,
      [&](const PrefValue* stored) -> std::optional<PrefValue> {
        const std::string* base = stored ? std::get_if<std::string>(stored) : nullptr;
        std::optional<std::string> next = change(base ? *base : std::string());
        if (!next || next->size() > kMaxStringBytes) return std::nullopt;
        return PrefValue(std::move(*next));
      },
      result);
  if (s == PrefsFile::Status::Ok) {
    if (!result || !Remember(key, *result)) return std::nullopt;
    return std::get<std::string>(*result);
  }
  std::optional<std::string> next = fromMemory();
  if (next) dirty_.emplace(key);
  WriteFailed(s == PrefsFile::Status::Damaged);
  return next;
}

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  totalBytes_ -= Bytes(key, it->second);
  entries_.erase(it);
  pendingDeltas_.erase(std::string(key));
  if (!file_) return;
  if (!WriteRow(key)) dirty_.emplace(key);
}

void PreferenceStore::DeleteAll() {
  entries_.clear();
  totalBytes_ = 0;
  dirty_.clear();
  pendingDeltas_.clear();
  if (!file_) return;
  const PrefsFile::Status s = file_->EraseAll();
  if (s != PrefsFile::Status::Ok) {
    WriteFailed(s == PrefsFile::Status::Damaged);
    eraseAllPending_ = s != PrefsFile::Status::Damaged;
  }
}

void PreferenceStore::WriteFailed(bool damaged) {
  // Disk full, locked too long, ...: the value stands in memory and Save()
  // writes it again.
  if (!damaged) return;
  // The file broke under us; the memory copy is whole, so nothing is lost by
  // starting a fresh file and writing it all there.
  if (!file_->MoveAsideAndRestart("damaged while writing")) {
    file_.reset();
    return;
  }
  Rewrite();
}

void PreferenceStore::Rewrite() {
  std::vector<PrefsFile::Row> rows;
  rows.reserve(entries_.size());
  for (const auto& [key, value] : entries_) {
    std::string rowKey = RowKey(key);
    std::string rowValue = RowValue(rowKey, key, value);
    rows.emplace_back(std::move(rowKey), std::move(rowValue));
  }
  if (file_->ReplaceAll(rows) != PrefsFile::Status::Ok) return;
  dirty_.clear();
  pendingDeltas_.clear();
  eraseAllPending_ = false;
}

void PreferenceStore::Save() {
  if (!file_) return;
  // Only what failed before is written again, each as what it was: a value
  // set, a key deleted, a count changed. Writing the whole memory copy would
  // put this copy's stale totals over another copy's newer ones.
  if (eraseAllPending_ && file_->EraseAll() == PrefsFile::Status::Ok) eraseAllPending_ = false;
  for (auto it = dirty_.begin(); it != dirty_.end() && file_;) {
    const auto found = entries_.find(*it);
    const std::string rowKey = RowKey(*it);
    const PrefsFile::Status s =
        found == entries_.end() ? file_->Erase(rowKey) : file_->Put(rowKey, RowValue(rowKey, *it, found->second));
    if (s != PrefsFile::Status::Ok) break;
    it = dirty_.erase(it);
  }
  for (auto it = pendingDeltas_.begin(); it != pendingDeltas_.end() && file_;) {
    const std::string key = it->first;
    const long long delta = it->second;
    const int defaultValue = pendingDefaults_[key];
    std::optional<PrefValue> result;
    const PrefsFile::Status s = UpdateInFile(
        key,
        [&](const PrefValue* stored) -> std::optional<PrefValue> {
          const int base = stored && std::holds_alternative<int>(*stored) ? std::get<int>(*stored) : defaultValue;
          return PrefValue(static_cast<int>(std::clamp<long long>(base + delta, INT_MIN, INT_MAX)));
        },
        result);
    if (s != PrefsFile::Status::Ok) break;
    if (result) Remember(key, *result);
    it = pendingDeltas_.erase(it);
  }
  if (file_) file_->Flush();
}

void PreferenceStore::WaitSaved() {
  if (file_) file_->WaitFlushed();
}

bool PreferenceStore::IsPersistent() const { return file_ != nullptr; }

std::filesystem::path PreferenceStore::FilePath() const { return file_ ? file_->Path() : std::filesystem::path(); }

}  // namespace soccer
