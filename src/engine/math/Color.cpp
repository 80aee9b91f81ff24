/*
 * Blends colours and converts them from HSV and to and from HTML hex text. Parsing reads the
 * digits first and then lets their number choose the form, while writing clamps each channel
 * before formatting, so out-of-range channels still give two digits each.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <cstdio>

#include "engine/math/Mathf.h"

namespace soccer {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Halves round away from zero: 0.5 becomes 127.5, then 128, written as 80.
int Channel255(float v) { return Mathf::Clamp(static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)), 0, 255); }

}  // namespace

Color Color::Lerp(const Color& x, const Color& y, float t) {
  t = Mathf::Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Color Color::HSVToRGB(float h, float s, float v) {
  h = Mathf::Repeat(h, 1.0f) * 6.0f;
  s = Mathf::Clamp01(s);
  v = Mathf::Clamp01(v);
  // The hue circle has six sectors. Repeat can return exactly 1 through rounding, making h 6, and
  // the remainder brings that back to sector 0.
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const float f = h - std::floor(h);
  // p is the lowest channel, q falls and t rises across the sector. With h = 0.5, s = v = 1, the
  // sector is 3 and f is 0, so p = 0, q = 1 and the result is cyan (0, 1, 1).
  const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

std::optional<Color> Color::ParseHtml(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  const std::string_view hex = text.substr(1);
  int digits[8];
  // Reading stops at eight digits to stay inside the array; longer text is turned away by the
  // length checks below.
  for (size_t i = 0; i < hex.size() && i < 8; ++i) {
    digits[i] = HexDigit(hex[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  // Alpha starts at 1, so the forms without alpha digits come out opaque.
  float ch[4] = {0, 0, 0, 1};
  if (hex.size() == 3 || hex.size() == 4) {
    // Short form: each digit doubles (#F80 = #FF8800).
    for (size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<float>(digits[i] * 17) / 255.0f;
  } else if (hex.size() == 6 || hex.size() == 8) {
    for (size_t i = 0; i < hex.size() / 2; ++i)
      ch[i] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
  } else {
    return std::nullopt;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::string Color::ToHtmlRGB() const {
  // Six digits and the terminating zero need seven bytes.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", Channel255(r), Channel255(g), Channel255(b));
  return buf;
}

std::string Color::ToHtmlRGBA() const {
  char buf[10];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", Channel255(r), Channel255(g), Channel255(b),
                Channel255(a));
  return buf;
}

}  // namespace soccer
