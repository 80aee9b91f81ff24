#pragma once

#include <filesystem>

#include "engine/prefs/PreferenceStore.h"

namespace soccer {

class World;

// The plain preference store: settings and markers that need no protection
// (resolution, shadows, layout, redeemed codes). Its file, prefs.db in the
// data directory, is an ordinary SQLite file anyone can read.
class PlayerPrefs final : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.db";

  // Per-World service: <Application data directory>/prefs.db, or in memory
  // when the World has no data directory.
  explicit PlayerPrefs(World& world);
  PlayerPrefs(const std::filesystem::path& file, Log& log);

 private:
  std::string RowKey(std::string_view key) const override;
  std::string RowValue(std::string_view rowKey, std::string_view key, const PrefValue& value) const override;
  bool DecodeRow(std::string_view rowKey, std::string_view rowValue, std::string& key,
                 PrefValue& value) const override;
};

}  // namespace soccer
