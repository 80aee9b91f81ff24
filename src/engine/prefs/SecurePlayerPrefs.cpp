/*
 * Joins a preference store to a sealer, so that rows are written and read only in sealed form.
 * AttachSealed loads the key first and attaches the file only if that works. RowKey and RowValue
 * then turn a key and value into a row, and DecodeRow reverses them. Without a data directory or a
 * key, nothing is attached.
 */
#include "engine/prefs/SecurePlayerPrefs.h"

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PrefsFile.h"

namespace soccer {

namespace {
constexpr uint32_t kApplicationId = 0x53435053;  // "SCPS": a secure store file
}  // namespace

SecurePlayerPrefs::SecurePlayerPrefs(World& world) : PreferenceStore("SecurePlayerPrefs", world.log()) {
  const std::filesystem::path& dir = world.Service<Application>().DataDirectory();
  if (dir.empty()) {
    log_.Info(storeName_ + ": no data directory; values last while the game runs");
    return;
  }
  AttachSealed(dir / kFileName, dir / kKeyFileName);
}

SecurePlayerPrefs::SecurePlayerPrefs(const std::filesystem::path& file, const std::filesystem::path& keyFile,
                                     Log& log)
    : PreferenceStore("SecurePlayerPrefs", log) {
  AttachSealed(file, keyFile);
}

void SecurePlayerPrefs::AttachSealed(const std::filesystem::path& file, const std::filesystem::path& keyFile) {
  // The key's directory may not exist yet on a first start.
  std::error_code ec;
  const std::filesystem::path dir = keyFile.parent_path();
  // Only a directory created here is narrowed to its owner; an existing one keeps its mode.
  if (!dir.empty() && !std::filesystem::exists(dir, ec) && std::filesystem::create_directories(dir, ec))
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  // The callback permits a new key only if HoldsRows reports none in the store file.
  if (!sealer_.Load(keyFile, storeName_, log_, [&] { return !PrefsFile::HoldsRows(file); })) return;
  Attach(file, kApplicationId);
}

std::string SecurePlayerPrefs::RowKey(std::string_view key) const { return sealer_.RowId(key); }

std::string SecurePlayerPrefs::RowValue(std::string_view rowKey, std::string_view key, const PrefValue& value) const {
  return sealer_.Seal(rowKey, key, EncodePrefValue(value));
}

// Writes key and value only after both opening and decoding succeed, so a false return leaves them
// as they were.
bool SecurePlayerPrefs::DecodeRow(std::string_view rowKey, std::string_view rowValue, std::string& key,
                                  PrefValue& value) const {
  std::optional<PrefsSealer::Opened> opened = sealer_.Open(rowKey, rowValue);
  if (!opened) return false;
  std::optional<PrefValue> decoded = DecodePrefValue(opened->plain);
  if (!decoded) return false;
  key = std::move(opened->key);
  value = std::move(*decoded);
  return true;
}

}  // namespace soccer
