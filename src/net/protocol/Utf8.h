#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// True for well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The longest prefix of text, at most maxBytes long, that ends on a UTF-8
// character boundary.
std::string_view TruncateUtf8(std::string_view text, size_t maxBytes);
// The code points of text, at most maxCount of them; a malformed sequence
// becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text, size_t maxCount);
// Appends one code point; one that is not a character becomes U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace soccer
