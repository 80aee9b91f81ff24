/*
 * Converts a preference value to a type letter followed by text, and back, refusing text that does
 * not parse completely.
 */
#include "engine/prefs/PrefValue.h"

#include <charconv>
#include <cmath>

namespace soccer {

std::string EncodePrefValue(const PrefValue& value) {
  char buf[64];
  if (const int* i = std::get_if<int>(&value)) {
    // to_chars writes no terminating null, so the string is built from buf up to r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, *i);
    return "i" + std::string(buf, r.ptr);
  }
  if (const float* f = std::get_if<float>(&value)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, *f);
    return "f" + std::string(buf, r.ptr);
  }
  return "s" + std::get<std::string>(value);
}

std::optional<PrefValue> DecodePrefValue(std::string_view bytes) {
  // Must come first: substr(1) throws on an empty view.
  if (bytes.empty()) return std::nullopt;
  const std::string_view text = bytes.substr(1);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  switch (bytes[0]) {
    case 'i': {
      int v = 0;
      const auto r = std::from_chars(first, last, v);
      // from_chars stops at the first character it cannot use, so "i42x" parses 42 and is refused
      // only because r.ptr is short of last.
      if (text.empty() || r.ec != std::errc() || r.ptr != last) return std::nullopt;
      return PrefValue(v);
    }
    case 'f': {
      float v = 0.0f;
      const auto r = std::from_chars(first, last, v);
      // The stores never write a value that is not finite.
      if (text.empty() || r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return std::nullopt;
      return PrefValue(v);
    }
    case 's':
      // No length check is needed: a lone "s" is a valid empty string.
      return PrefValue(std::string(text));
    default:
      return std::nullopt;
  }
}

}  // namespace soccer
