/*
 * Stores preferences as plain rows, with the key unchanged and the value as tagged text. The
 * constructors pick file or memory by calling Attach or leaving it out. The base class then does
 * the reading and writing, and calls the row overrides here to translate.
 */
#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/World.h"
#include "engine/platform/Application.h"

namespace soccer {

namespace {
constexpr uint32_t kApplicationId = 0x53435046;  // "SCPF": a plain store file
}  // namespace

PlayerPrefs::PlayerPrefs(World& world) : PreferenceStore("PlayerPrefs", world.log()) {
  const std::filesystem::path& dir = world.Service<Application>().DataDirectory();
  if (dir.empty()) {
    log_.Info(storeName_ + ": no data directory; values last while the game runs");
    return;
  }
  // Attach loads existing rows through the virtual DecodeRow, so it has to run in this
  // constructor's body; during the base constructor the override would not be reached.
  Attach(dir / kFileName, kApplicationId);
}

PlayerPrefs::PlayerPrefs(const std::filesystem::path& file, Log& log) : PreferenceStore("PlayerPrefs", log) {
  Attach(file, kApplicationId);
}

std::string PlayerPrefs::RowKey(std::string_view key) const { return std::string(key); }

std::string PlayerPrefs::RowValue(std::string_view, std::string_view, const PrefValue& value) const {
  return EncodePrefValue(value);
}

bool PlayerPrefs::DecodeRow(std::string_view rowKey, std::string_view rowValue, std::string& key,
                            PrefValue& value) const {
  std::optional<PrefValue> decoded = DecodePrefValue(rowValue);
  // The store counts this row as unreadable; key and value are left untouched.
  if (!decoded) return false;
  key = std::string(rowKey);
  value = std::move(*decoded);
  return true;
}

}  // namespace soccer
