#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace soccer {

// Linear RGBA, each channel 0 … 1.
struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  constexpr bool operator==(const Color& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color& o) const { return !(*this == o); }

  static Color Lerp(const Color& a, const Color& b, float t);
  // h, s, v each 0 … 1 (h wraps).
  static Color HSVToRGB(float h, float s, float v);
  // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA", either case; nothing for anything else.
  static std::optional<Color> ParseHtml(std::string_view text);
  // "RRGGBB", upper case, each channel rounded to 0 … 255.
  std::string ToHtmlRGB() const;
  std::string ToHtmlRGBA() const;
};

}  // namespace soccer
