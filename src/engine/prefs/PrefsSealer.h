#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace soccer {

class Log;

// The secret behind the secure preference store, and what it does with it.
//
// One random master key lives in its own file (mode 0600), made on first
// use. Two keys are derived from it: one names rows by a keyed hash of the
// preference key, so key names are not readable in the store's file; the
// other seals each row with XChaCha20-Poly1305 under a fresh random nonce.
// The row's name (the keyed hash) is the associated data, and the sealed
// text carries the key name, which the reader checks against the row's name:
// a sealed value copied under another key fails to open.
class PrefsSealer {
 public:
  static constexpr size_t kIdBytes = 32;

  PrefsSealer() = default;
  ~PrefsSealer();
  PrefsSealer(const PrefsSealer&) = delete;
  PrefsSealer& operator=(const PrefsSealer&) = delete;

  // Reads the key file, or makes one when there is none and mayMakeKey says
  // nothing sealed exists (a new key would lock the old rows out for good).
  // mayMakeKey is asked only when the key file does not read: finding out
  // opens the store file, which a good key makes needless.
  // A key file that cannot be read or is not a key file is reported and moved
  // aside, never overwritten. False when no key could be had: the store then
  // keeps its values in memory and leaves its file alone.
  bool Load(const std::filesystem::path& keyFile, const std::string& storeName, Log& log,
            const std::function<bool()>& mayMakeKey = [] { return true; });

  // The row name for a preference key: kIdBytes bytes.
  std::string RowId(std::string_view key) const;
  // Nonce followed by the sealed bytes of (key name, plain bytes).
  std::string Seal(std::string_view rowId, std::string_view key, std::string_view plain) const;
  // The key name and plain bytes, or nothing when the row was not sealed by
  // this key under this row name.
  struct Opened {
    std::string key;
    std::string plain;
  };
  std::optional<Opened> Open(std::string_view rowId, std::string_view sealed) const;

 private:
  enum class ReadResult { Ok, Missing, Unreadable };
  ReadResult ReadKeyFile(const std::filesystem::path& file, std::string& why, const std::string& storeName, Log& log);
  enum class CreateResult { Made, Exists, Failed };
  CreateResult CreateKeyFile(const std::filesystem::path& file, std::string& why);
  void Derive();

  static constexpr size_t kKeyBytes = 32;
  std::array<unsigned char, kKeyBytes> master_{};
  std::array<unsigned char, kKeyBytes> sealKey_{};
  std::array<unsigned char, kKeyBytes> idKey_{};
  bool loaded_ = false;
};

}  // namespace soccer
