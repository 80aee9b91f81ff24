#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Utf8.h"

namespace soccer {

// Text of at most N characters (code points), the value of a networked
// text property. It replicates as a length word followed by N character
// words; longer text is cut to its first N characters when assigned.
template <size_t N>
class NetworkString {
 public:
  static constexpr size_t kCapacity = N;

  NetworkString() = default;
  NetworkString(std::string_view text) : text_(Cut(text)) {}  // NOLINT: text converts freely
  NetworkString(const char* text) : NetworkString(std::string_view(text)) {}
  NetworkString(const std::string& text) : NetworkString(std::string_view(text)) {}

  const std::string& Value() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT
  size_t Length() const { return Utf8::Length(text_); }
  bool operator==(const NetworkString& o) const = default;
  bool operator==(std::string_view o) const { return text_ == o; }
  bool operator==(const char* o) const { return text_ == o; }

 private:
  // Read every frame from the networked words, so it builds no list of code
  // points: a malformed sequence becomes U+FFFD as it is met.
  static std::string Cut(std::string_view text) {
    std::string out;
    size_t count = 0;
    for (size_t pos = 0; pos < text.size() && count < N; ++count) Utf8::Append(out, Utf8::Next(text, pos).value_or(0xFFFD));
    return out;
  }
  std::string text_;
};

}  // namespace soccer
