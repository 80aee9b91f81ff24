#pragma once

#include <filesystem>

#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/PrefsSealer.h"

namespace soccer {

class World;

// The secure preference store: coins, statistics, loadout and looks. Same
// API as PlayerPrefs, but its file (secure-prefs.db) holds only sealed rows
// filed under keyed hashes, so neither a key name nor a value can be read
// or edited in it, and a value cannot be moved to another key. The key is in
// secure-prefs.key beside it (mode 0600). This keeps a casual player from
// editing their coins; anyone who can read the key file can still read them.
class SecurePlayerPrefs final : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "secure-prefs.db";
  static constexpr const char* kKeyFileName = "secure-prefs.key";

  // Per-World service in the Application data directory, or in memory when
  // the World has none.
  explicit SecurePlayerPrefs(World& world);
  SecurePlayerPrefs(const std::filesystem::path& file, const std::filesystem::path& keyFile, Log& log);

 private:
  void AttachSealed(const std::filesystem::path& file, const std::filesystem::path& keyFile);
  std::string RowKey(std::string_view key) const override;
  std::string RowValue(std::string_view rowKey, std::string_view key, const PrefValue& value) const override;
  bool DecodeRow(std::string_view rowKey, std::string_view rowValue, std::string& key,
                 PrefValue& value) const override;

  PrefsSealer sealer_;
};

}  // namespace soccer
