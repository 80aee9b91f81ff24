#pragma once

#include <map>
#include <string>
#include <string_view>

namespace soccer {

// Textures a material names in "_MainTex", made procedurally when first
// asked for, so the game ships no image files:
//   "Grass"    mown stripes, light and dark (tinted by the material colour)
//   "Checker"  two-tone squares
//   "Net"      a white mesh with transparent holes (goal nets, fences)
//   "Dots"     the seats of a stand seen from afar
//   "Soft"     a round spot fading to transparent (particles)
// An unknown name gets plain white and one warning.
class TextureLibrary {
 public:
  TextureLibrary() = default;
  ~TextureLibrary();
  TextureLibrary(const TextureLibrary&) = delete;
  TextureLibrary& operator=(const TextureLibrary&) = delete;

  unsigned White();
  // The GL texture for the name; `known` tells whether the name was one of ours.
  unsigned Get(std::string_view name, bool& known);

 private:
  unsigned Make(std::string_view name, bool& known);

  unsigned white_ = 0;
  std::map<std::string, unsigned, std::less<>> textures_;
};

}  // namespace soccer
