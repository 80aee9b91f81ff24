/*
 * Checks how game text is turned into the set of characters a font must supply, and that a font
 * able to draw Chinese can be found. Text is decoded from UTF-8, gathered from strings or from a
 * folder of JSON files, and given out as ranges. The font tests depend on what the machine has
 * installed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "client/FontLocator.h"
#include "client/GlyphSet.h"

namespace soccer {
namespace {

TEST(GlyphSet, DecodesUtf8AndReplacesMalformedBytes) {
  EXPECT_EQ(GlyphSet::Decode("a开€"), U"a开€");
  EXPECT_EQ(GlyphSet::Decode("\xE5\xBC"), U"\uFFFD\uFFFD");                  // cut short
  // The literal is split because a hex escape would otherwise take the following a as another
  // digit.
  EXPECT_EQ(GlyphSet::Decode("\xE5" "a"), U"\uFFFDa");                       // lead byte then ASCII
  EXPECT_EQ(GlyphSet::Decode("\xC0\xAF"), U"\uFFFD\uFFFD");                  // overlong '/'
  EXPECT_EQ(GlyphSet::Decode("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");        // a surrogate
  EXPECT_EQ(GlyphSet::Decode("\xF0\x9F\x98\x80"), U"\U0001F600");
}

TEST(GlyphSet, RangesCoverEveryCharacterOfTheTexts) {
  GlyphSet set;
  EXPECT_TRUE(set.Contains('A'));
  EXPECT_TRUE(set.Contains(0xFFFD));
  EXPECT_FALSE(set.Contains(U'球'));
  set.AddText("进球 +400\n\n");
  set.AddText("\xF0\x9F\x98\x80");  // beyond what the atlas indexes
  EXPECT_TRUE(set.Contains(U'进'));
  EXPECT_TRUE(set.Contains(U'球'));
  EXPECT_FALSE(set.Contains('\n'));
  // Only the emoji counts as dropped; the two newlines are left out without being counted.
  EXPECT_EQ(set.Dropped(), 1u);

  const auto ranges = set.Ranges();
  ASSERT_FALSE(ranges.empty());
  // The ranges are first and last pairs, both inclusive, closed by a single 0, hence the odd size.
  EXPECT_EQ(ranges.back(), 0);
  ASSERT_EQ(ranges.size() % 2, 1u);
  size_t covered = 0;
  for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
    EXPECT_LE(ranges[i], ranges[i + 1]);
    if (i > 0) {
      // Neighbouring ranges must be joined: 5-6 followed by 7-8 fails here, because 7 is not
      // greater than 6 + 1.
      EXPECT_GT(ranges[i], ranges[i - 1] + 1u);  // sorted, merged
    }
    covered += ranges[i + 1] - ranges[i] + 1u;
    for (char32_t c = ranges[i]; c <= ranges[i + 1]; ++c) EXPECT_TRUE(set.Contains(c));
  }
  // The loop showed that nothing extra is covered; equal totals show that nothing in the set is
  // missing.
  EXPECT_EQ(covered, set.Count());
}

TEST(GlyphSet, ReadsEveryStringOfTheDataFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("glyphs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "nested");
  std::ofstream(dir / "a.json") << R"({"名字": ["传球", {"x": "很好"}], "n": 3})";
  std::ofstream(dir / "nested" / "b.json") << R"("抱歉")";
  std::ofstream(dir / "broken.json") << R"({"缺": )";
  // Nesting that would run the collecting walk's stack out is refused unread.
  std::ofstream(dir / "deep.json") << std::string(200000, '[') + "\"深\"" + std::string(200000, ']');
  // Not a .json file, so it adds neither characters nor an error.
  std::ofstream(dir / "notes.txt") << "忽略";
  GlyphSet set;
  std::vector<std::string> errors;
  // The result counts the files read, here a.json and nested/b.json; a bad file is reported
  // without stopping the rest.
  EXPECT_EQ(set.AddJsonFolder(dir, errors), 2);
  ASSERT_EQ(errors.size(), 2u);
  // Directory order is unspecified, so the messages are sorted before being checked by position.
  std::sort(errors.begin(), errors.end());
  EXPECT_NE(errors[0].find("broken.json"), std::string::npos);
  EXPECT_NE(errors[1].find("deep.json: nested deeper"), std::string::npos) << errors[1];
  EXPECT_FALSE(set.Contains(U'深'));
  // The first two characters come from an object key, so keys are collected as well as values.
  for (char32_t c : std::u32string(U"名字传球很好抱歉")) EXPECT_TRUE(set.Contains(c)) << static_cast<int>(c);
  EXPECT_FALSE(set.Contains(U'缺'));
  EXPECT_FALSE(set.Contains(U'忽'));
  std::filesystem::remove_all(dir);
}

TEST(FontLocator, FindsAnInstalledChineseFont) {
  const auto face = FontLocator::FindCjk();
  ASSERT_TRUE(face.has_value()) << "install fonts-noto-cjk or fonts-wqy-microhei";
  EXPECT_TRUE(std::filesystem::exists(face->path)) << face->path;
  EXPECT_GE(face->index, 0);
  // A family that is not installed is not passed off as found.
  EXPECT_FALSE(FontLocator::Find({"No Such Font Family 12345"}, U"开").has_value());
}

}  // namespace
}  // namespace soccer
