#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace soccer {

// How a piece of text looks: what a Text element starts with, and what a
// run ends up with after its tags.
struct TextStyle {
  Color color = Color::White();
  int size = 14;
  bool bold = false;
  bool italic = false;

  bool operator==(const TextStyle& o) const {
    return color == o.color && size == o.size && bold == o.bold && italic == o.italic;
  }
};

// A stretch of visible text in one style, for the client to draw in order.
struct TextRun {
  std::string text;
  TextStyle style;
};

// The rich-text markup of UI and 3D texts:
//   <color=#RGB|#RGBA|#RRGGBB|#RRGGBBAA|name> … </color>, <b> … </b>,
//   <i> … </i>, <size=N> … </size>; tags nest, values may be quoted.
// A tag counts only when it is well formed and closed in the right nesting;
// anything else (unknown tags, bad values, a tag left open, a stray closing
// tag) is shown literally, so a player's name with "<" in it reads as typed.
class RichText {
 public:
  // The runs of text in order; their texts joined are Strip(text).
  static std::vector<TextRun> Parse(std::string_view text, const TextStyle& base);
  // The visible text: markup that counts removed, the rest kept.
  static std::string Strip(std::string_view text);

  // Largest <size=N> taken; a bigger one is shown literally.
  static constexpr int kMaxSize = 512;
};

}  // namespace soccer
