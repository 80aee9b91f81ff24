/*
 * Asks fontconfig for a scalable font and accepts it only if its character set holds the required
 * characters. Find tries named families in order, and FindCjk falls back to a search by language
 * when Find gives nothing. Both go through Match, which substitutes, matches, checks coverage and
 * copies the result into a FontFace that outlives the fontconfig objects.
 */
#include "client/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace soccer {

namespace {

// Fontconfig hands out C objects, so these deleters let unique_ptr release them on each early
// return.
struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The set still belongs to the pattern and must not be freed here. An empty chars passes for a
// font that has a set.
bool Covers(FcPattern* font, const std::u32string& chars) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
  for (char32_t c : chars)
    if (!FcCharSetHasChar(set, static_cast<FcChar32>(c))) return false;
  return true;
}

// The file is required; a missing index stays 0 and a missing family stays empty. The strings
// point into the pattern, so they are copied before the caller lets it go.
std::optional<FontFace> FaceOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  FontFace face;
  face.path = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
    face.family = reinterpret_cast<const char*>(family);
  return face;
}

// Both substitutions must come before FcFontMatch, which expects a pattern already completed by
// the configuration rules and defaults.
std::optional<FontFace> Match(FcConfig* config, FcPattern* pattern, const std::u32string& mustCover) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  PatternPtr font(FcFontMatch(config, pattern, &result));
  if (!font || result != FcResultMatch || !Covers(font.get(), mustCover)) return std::nullopt;
  return FaceOf(font.get());
}

}  // namespace

// One config serves the whole list. The family comparison is exact and uses the font's first
// family name, so an alias or different letter case moves on to the next entry.
std::optional<FontFace> FontLocator::Find(const std::vector<std::string>& families, const std::u32string& mustCover) {
  // A config of our own, freed when done, rather than fontconfig's global one.
  ConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;
  for (const std::string& family : families) {
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Regular weight: collections hold every weight under one family name.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    if (auto face = Match(config.get(), pattern.get(), mustCover)) {
      // fontconfig substitutes freely; only the family that was asked for counts.
      if (face->family == family) return face;
    }
  }
  return std::nullopt;
}

std::optional<FontFace> FontLocator::FindCjk() {
  const std::u32string probe = U"开球蓝队胜利";
  if (auto face = Find({"Noto Sans CJK SC", "WenQuanYi Micro Hei"}, probe)) return face;
  ConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // No family check here: whichever font matches is accepted if it covers the probe.
  return Match(config.get(), pattern.get(), probe);
}

}  // namespace soccer
