/*
 * Checks, cuts, decodes and encodes UTF-8 held in byte strings, keeping no state between calls.
 * Validation and decoding apply the same tests for lead byte, length, continuation bytes and
 * range, each in its own loop, so a change to the accepted forms must be made in both. Validation
 * stops at the first bad sequence, while decoding puts U+FFFD in its place and goes on.
 */
#include "net/protocol/Utf8.h"

namespace soccer {

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

bool IsCharacter(uint32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// Decodes one character at text[i]; advances i past it (one byte on error).
uint32_t DecodeOne(std::string_view text, size_t& i) {
  // Unsigned first: where char is signed, bytes from 0x80 up would be negative and pass the ASCII
  // test below.
  const auto c = static_cast<uint8_t>(text[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  size_t len;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  if (text.size() - i < len) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<uint8_t>(text[i + k]);
    if ((cc & 0xC0) != 0x80) {
      // Skip the lead byte alone, so the byte that broke the sequence is read afresh: E2 41 gives
      // U+FFFD, then 'A'.
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0, below 0x80, so
  // this overlong form is refused.
  static constexpr uint32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[len] || !IsCharacter(cp)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}
}  // namespace

// DecodeOne cannot serve here: it returns U+FFFD both for an error and for a correctly encoded
// U+FFFD. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<uint8_t>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string_view TruncateUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte dropped, and exists because text is longer than maxBytes. Cutting
  // C3 A9 to one byte finds A9 there and steps back to an empty result.
  size_t end = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::vector<uint32_t> DecodeUtf8(std::string_view text, size_t maxCount) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size() && out.size() < maxCount) out.push_back(DecodeOne(text, i));
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (!IsCharacter(cp)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC splits into 2, 02 and 2C, giving E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace soccer
