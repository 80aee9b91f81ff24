#pragma once

#include <optional>
#include <string>
#include <vector>

namespace soccer {

struct FontFace {
  std::string path;
  int index = 0;  // face inside a collection (.ttc)
  std::string family;
};

// Finds fonts through fontconfig, so the game works wherever the fonts are
// installed; no path is ever written into the code.
class FontLocator {
 public:
  // The first installed family of the list, in order, that really covers
  // `mustCover` (fontconfig happily substitutes another family otherwise).
  static std::optional<FontFace> Find(const std::vector<std::string>& families, const std::u32string& mustCover);
  // Noto Sans CJK SC, then WenQuanYi Micro Hei, then any font for Simplified
  // Chinese: the font every text of the game is drawn with.
  static std::optional<FontFace> FindCjk();
};

}  // namespace soccer
