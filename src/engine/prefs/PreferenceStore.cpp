#include "engine/prefs/PreferenceStore.h"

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

void PreferenceStore::Load() {
  entries_.clear();
  totalBytes_ = 0;
  std::vector<PrefsFile::Row> rows;
  const PrefsFile::Status status = file_->ReadAll(rows);
  std::string damage;
  if (status == PrefsFile::Status::Damaged) {
    damage = "cannot be read";
  } else if (status == PrefsFile::Status::Failed) {
    // Not damage, so the file stays as it is; writing to a file we could not
    // read might clobber what is in it.
    log_.Error(storeName_ + ": values are kept in memory only");
    file_.reset();
    return;
  }
  for (size_t i = 0; i < rows.size() && damage.empty(); ++i) {
    std::string key;
    PrefValue value;
    if (!DecodeRow(rows[i].first, rows[i].second, key, value)) {
      damage = "a row cannot be read";
    } else if (key.size() > kMaxKeyBytes || Bytes(key, value) > kMaxStringBytes + kMaxKeyBytes ||
               entries_.size() >= kMaxEntries || totalBytes_ + Bytes(key, value) > kMaxTotalBytes) {
      damage = "holds more than a store may";
    } else {
      totalBytes_ += Bytes(key, value);
      entries_.emplace(std::move(key), std::move(value));
    }
  }
  if (damage.empty()) return;
  entries_.clear();
  totalBytes_ = 0;
  if (!file_->MoveAsideAndRestart(damage)) file_.reset();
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

void PreferenceStore::Set(std::string_view key, PrefValue value) {
  if (key.size() > kMaxKeyBytes) {
    log_.Error(storeName_ + ": refused a key of " + std::to_string(key.size()) + " bytes");
    return;
  }
  auto it = entries_.find(key);
  const size_t oldBytes = it == entries_.end() ? 0 : Bytes(key, it->second);
  const size_t newBytes = Bytes(key, value);
  if ((it == entries_.end() && entries_.size() >= kMaxEntries) ||
      totalBytes_ - oldBytes + newBytes > kMaxTotalBytes) {
    log_.Error(storeName_ + ": full; refused \"" + std::string(key.substr(0, 100)) + "\"");
    return;
  }
  if (it == entries_.end()) it = entries_.emplace(std::string(key), PrefValue{}).first;
  it->second = std::move(value);
  totalBytes_ = totalBytes_ - oldBytes + newBytes;
  if (!file_) return;
  const std::string rowKey = RowKey(key);
  const PrefsFile::Status s = file_->Put(rowKey, RowValue(rowKey, key, it->second));
  if (s != PrefsFile::Status::Ok) WriteFailed(s == PrefsFile::Status::Damaged);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  totalBytes_ -= Bytes(key, it->second);
  entries_.erase(it);
  if (!file_) return;
  const PrefsFile::Status s = file_->Erase(RowKey(key));
  if (s != PrefsFile::Status::Ok) WriteFailed(s == PrefsFile::Status::Damaged);
}

void PreferenceStore::DeleteAll() {
  entries_.clear();
  totalBytes_ = 0;
  if (!file_) return;
  const PrefsFile::Status s = file_->EraseAll();
  if (s != PrefsFile::Status::Ok) WriteFailed(s == PrefsFile::Status::Damaged);
}

void PreferenceStore::WriteFailed(bool damaged) {
  if (!damaged) {
    // Disk full, locked too long, ...: the value stands in memory and Save()
    // tries the whole store again.
    unsaved_ = true;
    return;
  }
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
  unsaved_ = file_->ReplaceAll(rows) != PrefsFile::Status::Ok;
}

void PreferenceStore::Save() {
  if (!file_) return;
  if (unsaved_) Rewrite();
  file_->Flush();
}

bool PreferenceStore::IsPersistent() const { return file_ != nullptr; }

std::filesystem::path PreferenceStore::FilePath() const { return file_ ? file_->Path() : std::filesystem::path(); }

}  // namespace soccer
