#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace soccer {

// Small text helpers for values that come from outside (stored lists,
// downloaded tables, typed fields), where a bad piece must be skipped, never trusted.
struct TextFields {
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  }

  // Leading and trailing white space removed (spaces, tabs, CR, LF, VT, FF).
  static std::string_view Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
  }

  // A decimal integer with an optional sign that fits in 32 bits, and nothing else.
  static std::optional<int> ParseInt(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
      text.remove_prefix(1);
      if (!text.empty() && text.front() == '-') return std::nullopt;  // "+-5"
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
  }

  // A decimal number ("3", "-0.5", "+2", ".5", "1e2"), surrounding white space
  // allowed; nothing for text that is not wholly a finite number.
  static std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
      text.remove_prefix(1);
      if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !(value - value == 0.0f)) return std::nullopt;
    return value;
  }
};

}  // namespace soccer
