#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace soccer {

// A stretch of text drawn in one style.
struct TextRun {
  std::string text;
  Color color;
  float size = 0.0f;  // pixels
  bool bold = false;
  bool italic = false;
};

// The rich-text tags the game's texts use: <color=#RRGGBB[AA]> or
// <color=name>, <b>, <i>, <size=N> (pixels) or <size=N%>, each closed by its
// </tag>. Tags nest. Anything that is not a well-formed known tag is shown
// as typed, so a stray "<" in a player's name stays visible.
class RichText {
 public:
  static std::vector<TextRun> Parse(std::string_view text, const Color& color, float size);
  // The text without its tags.
  static std::string Strip(std::string_view text);
};

}  // namespace soccer
