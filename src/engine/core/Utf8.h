#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// UTF-8 handling for typed text, character limits and the wire: limits
// count code points, so a Chinese nickname is not cut in half, and text from
// outside is checked before it is kept.
struct Utf8 {
  // The code point starting at pos, advancing pos past it; nothing (and pos
  // past the bad byte) for a malformed or overlong sequence.
  static std::optional<char32_t> Next(std::string_view text, size_t& pos);
  // Appends one code point; one that is not a character becomes U+FFFD.
  static void Append(std::string& out, char32_t cp);
  // Code points in text; a malformed byte counts as one.
  static size_t Length(std::string_view text);
  // Removes the last code point (or the last byte, if that is malformed).
  static void PopBack(std::string& text);
  // Well-formed UTF-8: no overlong forms, no surrogates, at most U+10FFFF.
  static bool IsValid(std::string_view text);
  // The longest prefix, at most maxBytes long, that ends on a character boundary.
  static std::string_view Truncate(std::string_view text, size_t maxBytes);
  // The code points of text, at most maxCount; a malformed sequence becomes U+FFFD.
  static std::vector<uint32_t> Decode(std::string_view text, size_t maxCount);
};

}  // namespace soccer
