#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace soccer {

// The little UTF-8 handling the UI needs: typed text and character limits
// count code points, so a Chinese nickname is not cut in half.
struct Utf8 {
  // The code point starting at pos, advancing pos past it; nothing (and pos
  // past the bad byte) for a malformed or overlong sequence.
  static std::optional<char32_t> Next(std::string_view text, size_t& pos);
  static void Append(std::string& out, char32_t cp);
  // Code points in text; a malformed byte counts as one.
  static size_t Length(std::string_view text);
  // Removes the last code point (or the last byte, if that is malformed).
  static void PopBack(std::string& text);
};

}  // namespace soccer
