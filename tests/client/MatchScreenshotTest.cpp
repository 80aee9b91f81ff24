// The match as the window draws it, under Xvfb: the arena at kick-off on
// two screen shapes, the arena's menu over the pitch, and the first frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScreenCapture.h"

namespace soccer {
namespace {

// Names over footballers and the stadium's board are in the world: they
// leave the picture with what they stand on, as that does.
bool InTheWorld(const std::string& text) { return text.starts_with("球员 ") || text == "0 - 0"; }

// No word of the UI is cut at an edge: one that is partly in the picture is
// wholly in it.
void ExpectNoTextCut(const Image& image) {
  const float w = static_cast<float>(image.width) + 0.5f, h = static_cast<float>(image.height) + 0.5f;
  for (const Placed& p : TextPlaces(image)) {
    if (InTheWorld(p.text)) continue;
    const bool partly = p.x < w && p.y < h && p.x + p.width > 0.0f && p.y + p.height > 0.0f;
    const bool wholly = p.x >= -0.5f && p.y >= -0.5f && p.x + p.width <= w && p.y + p.height <= h;
    EXPECT_TRUE(!partly || wholly) << "\"" << p.text << "\" is cut at " << p.x << "," << p.y;
  }
}

// No two words of the UI share pixels (names over footballers may: the
// footballers themselves do).
void ExpectNoUiTextOverlaps(const Image& image) {
  std::vector<Placed> ui;
  for (const Placed& p : TextPlaces(image))
    if (!InTheWorld(p.text)) ui.push_back(p);
  for (size_t i = 0; i < ui.size(); ++i)
    for (size_t j = i + 1; j < ui.size(); ++j) {
      const Placed &a = ui[i], &b = ui[j];
      const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      EXPECT_FALSE(w > 1.0f && h > 1.0f) << "\"" << a.text << "\" runs into \"" << b.text << "\"";
    }
}

bool Drawn(const std::vector<Placed>& placed, const std::string& word) {
  return std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.text == word; });
}

// Kick-off of a single-player match with two skills equipped, started with
// the mouse: not blank, the banner and both skill faces in real glyphs, no
// word cut at an edge or running into another.
void ExpectAGoodKickOff(int width, int height) {
  const std::string size = "--width " + std::to_string(width) + " --height " + std::to_string(height);
  const Image image = Capture("kickoff-" + std::to_string(width),
                              size +
                                  " --scene 2 --click OK --click CustomizeButton --click TabSkills --click "
                                  "SkillPowerShot --click SkillSpeedBurst --click Back --click SinglePlayerButton "
                                  "--frames 500");
  ExpectNotBlank(image, 200, 0.8, width, height);
  ExpectRealGlyphs(image, "开球");
  ExpectRealGlyphs(image, "爆裂射门");
  ExpectRealGlyphs(image, "极速冲刺");
  ExpectNoTextCut(image);
  ExpectNoUiTextOverlaps(image);
  KeepOnlyIfFailed(image);
}

TEST(MatchScreenshot, TheArenaAtKickOffOnA4To3Screen) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  ExpectAGoodKickOff(800, 600);
}

// A phone's wide shape (19.5:9), drawn at two thirds of 2340 × 1080 so that
// the software renderer keeps up.
TEST(MatchScreenshot, TheArenaAtKickOffOnAPhoneShapedScreen) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  ExpectAGoodKickOff(1560, 720);
}

// The arena's game menu stands over the pitch before play: the stadium's
// score board is not drawn through its panel.
TEST(MatchScreenshot, TheStadiumBoardIsNotDrawnThroughTheArenaMenu) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("arena-menu", "--scene 2 --click OK --frames 60");
  ExpectNotBlank(image, 100, 0.8);
  const std::vector<Placed> placed = TextPlaces(image);
  ASSERT_TRUE(Drawn(placed, "单人游戏")) << "the arena's menu is not open";
  EXPECT_FALSE(Drawn(placed, "0 - 0")) << "the stadium's score board shows through the menu";
  KeepOnlyIfFailed(image);
}

// The very first frame shown already has every character it draws: none
// waits for the font atlas to take it in (the arena's menu and its first
// coins notice are made of the game's own texts, not the data files').
TEST(MatchScreenshot, TheFirstFrameHasNoMissingGlyph) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("first-frame", "--scene 2 --frames 1");
  ExpectRealGlyphs(image, "触控布局");
  ExpectRealGlyphs(image, "兑换码");
  KeepOnlyIfFailed(image);
}

}  // namespace
}  // namespace soccer
