#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/FontLocator.h"
#include "client/GlyphSet.h"
#include "client/RichText.h"

namespace soccer {
namespace {

struct RunCase {
  const char* text;
  std::vector<std::pair<std::string, std::string>> runs;  // text, colour as RRGGBB
};

TEST(RichText, SplitsColourRuns) {
  const RunCase cases[] = {
      {"plain", {{"plain", "FFFFFF"}}},
      {"进球: \n<color=#307AFF>小明</color>\n85",
       {{"进球: \n", "FFFFFF"}, {"小明", "307AFF"}, {"\n85", "FFFFFF"}}},
      {"<color=#FF3A30>a<color=blue>b</color>c</color>d",
       {{"a", "FF3A30"}, {"b", "0000FF"}, {"c", "FF3A30"}, {"d", "FFFFFF"}}},
      // Not tags: shown as typed.
      {"<3 you", {{"<3 you", "FFFFFF"}}},
      {"a</color>b", {{"a</color>b", "FFFFFF"}}},
      {"<color=#12>x</color>", {{"<color=#12>x</color>", "FFFFFF"}}},
      {"<color=#FF0000>open", {{"open", "FF0000"}}},
      {"<unknown>x", {{"<unknown>x", "FFFFFF"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto runs = RichText::Parse(c.text, Color::White(), 20);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].first);
      EXPECT_EQ(runs[i].color.ToHtmlRGB(), c.runs[i].second);
    }
  }
}

TEST(RichText, BoldAndSizeNest) {
  const auto runs = RichText::Parse("<b>big <size=200%>bigger</size></b> <size=12>small</size>", Color::White(), 20);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_FLOAT_EQ(runs[0].size, 20);
  EXPECT_TRUE(runs[1].bold);
  EXPECT_FLOAT_EQ(runs[1].size, 40);
  EXPECT_FALSE(runs[2].bold);
  EXPECT_FLOAT_EQ(runs[3].size, 12);
  EXPECT_EQ(RichText::Strip("<b>big <size=200%>bigger</size></b> <size=12>small</size>"), "big bigger small");
  // A size out of reason is not a tag.
  EXPECT_EQ(RichText::Strip("<size=99999>x"), "<size=99999>x");
}

TEST(GlyphSet, DecodesUtf8AndReplacesMalformedBytes) {
  EXPECT_EQ(GlyphSet::Decode("a开€"), U"a开€");
  EXPECT_EQ(GlyphSet::Decode("\xE5\xBC"), U"\uFFFD\uFFFD");                  // cut short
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
  EXPECT_EQ(set.Dropped(), 1u);

  const auto ranges = set.Ranges();
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.back(), 0);
  ASSERT_EQ(ranges.size() % 2, 1u);
  size_t covered = 0;
  for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
    EXPECT_LE(ranges[i], ranges[i + 1]);
    if (i > 0) {
      EXPECT_GT(ranges[i], ranges[i - 1] + 1u);  // sorted, merged
    }
    covered += ranges[i + 1] - ranges[i] + 1u;
    for (char32_t c = ranges[i]; c <= ranges[i + 1]; ++c) EXPECT_TRUE(set.Contains(c));
  }
  EXPECT_EQ(covered, set.Count());
}

TEST(GlyphSet, ReadsEveryStringOfTheDataFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("glyphs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "nested");
  std::ofstream(dir / "a.json") << R"({"名字": ["传球", {"x": "很好"}], "n": 3})";
  std::ofstream(dir / "nested" / "b.json") << R"("抱歉")";
  std::ofstream(dir / "broken.json") << R"({"缺": )";
  std::ofstream(dir / "notes.txt") << "忽略";
  GlyphSet set;
  std::vector<std::string> errors;
  EXPECT_EQ(set.AddJsonFolder(dir, errors), 2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("broken.json"), std::string::npos);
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
