#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// The characters the font atlas must hold. Built from every string the game
// can show: the printable ASCII range, the texts the game passes in, and
// every string in its data files. (A stock "common Chinese" range misses
// some of the game's characters, which would then draw as '?'.)
class GlyphSet {
 public:
  GlyphSet();

  void Add(char32_t c);
  // Every character of a UTF-8 string; malformed bytes are skipped.
  void AddText(std::string_view utf8);
  // Every string (keys and values) in a JSON file. False, with the reason,
  // when it cannot be read or parsed.
  bool AddJsonFile(const std::filesystem::path& file, std::string& error);
  // Every *.json under the folder, recursively; returns how many were read.
  // Files that fail are reported in `errors` and skipped.
  int AddJsonFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);

  bool Contains(char32_t c) const { return c < kLimit && set_.test(c); }
  size_t Count() const { return set_.count(); }
  // Characters beyond the 16-bit range the font atlas indexes by; dropped.
  size_t Dropped() const { return dropped_; }
  // Inclusive [first, last] pairs, ascending, closed by a 0: the form the
  // font atlas takes.
  std::vector<uint16_t> Ranges() const;

  // UTF-8 to code points; a malformed sequence yields U+FFFD.
  static std::u32string Decode(std::string_view utf8);

 private:
  static constexpr size_t kLimit = 0x10000;
  std::bitset<kLimit> set_;
  size_t dropped_ = 0;
};

}  // namespace soccer
