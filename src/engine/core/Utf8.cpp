/*
 * Reads, writes and cuts UTF-8 one code point at a time. Counting, validating, decoding and
 * removing the last character all go through Next, so they agree on what is malformed; Truncate
 * looks only at byte patterns. Nothing is kept between calls: the caller's pos carries the
 * progress.
 */
#include "engine/core/Utf8.h"

namespace soccer {

// pos must be below text.size(), since the lead byte is read unchecked. Every path advances pos by
// at least one, which is what ends the callers' loops.
std::optional<char32_t> Utf8::Next(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Skips only the lead, so E4 41 42 gives one error and then still yields A and B.
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest value allowed per count of extra bytes: C0 80 decodes to 0 with one extra, below
  // 0x80, so it is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += extra + 1;
  return cp;
}

void Utf8::Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t Utf8::Length(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) Next(text, pos);
  return n;
}

void Utf8::PopBack(std::string& text) {
  if (text.empty()) return;
  // Step back over continuation bytes to the lead byte, at most three.
  size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  size_t pos = start;
  // For 41 80 the step back lands on 41, but Next ends at 1, not 2, so only the stray 80 goes.
  if (Next(text, pos) && pos == text.size())
    text.resize(start);
  else
    text.pop_back();
}

bool Utf8::IsValid(std::string_view text) {
  for (size_t pos = 0; pos < text.size();)
    if (!Next(text, pos)) return false;
  return true;
}

std::string_view Utf8::Truncate(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte dropped: C3 A9 cut at 1 sees A9, steps back to C3 and returns an
  // empty view.
  size_t end = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::vector<uint32_t> Utf8::Decode(std::string_view text, size_t maxCount) {
  std::vector<uint32_t> out;
  // Each bad byte takes its own slot: a text of just E4 BD gives two U+FFFD.
  for (size_t pos = 0; pos < text.size() && out.size() < maxCount;) out.push_back(Next(text, pos).value_or(0xFFFD));
  return out;
}

}  // namespace soccer
