// The end of a match as a player sees it: the real game under Xvfb plays a
// whole single-player match (the bot controller at the player's controls,
// the menu's bots on both sides) and pictures the end view once the score
// boards are up, at 1280×720 and on a phone-shaped screen. The frames of the match are
// stepped undrawn (--fast-forward), so the run fits a test's time under the
// software renderer; the end view itself is drawn for two seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScreenCapture.h"

namespace soccer {
namespace {

struct Shape {
  const char* name;
  int width, height;
};

class EndSceneScreenshot : public ::testing::TestWithParam<Shape> {};

TEST_P(EndSceneScreenshot, TheEndViewShowsEveryBoardTheMvpAndTheScore) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Shape s = GetParam();
  const Image image = Capture(s.name, "--width " + std::to_string(s.width) + " --height " + std::to_string(s.height) +
                                          " --scene 2 --autopilot --fast-forward --click OK --click SinglePlayerButton"
                                          " --click ?MVPText --frames 120");
  ASSERT_EQ(image.width, s.width);
  ASSERT_EQ(image.height, s.height);
  ExpectNotBlank(image, 60, 0.6, s.width, s.height);

  int boards = 0, mvps = 0;
  float leftmost = static_cast<float>(s.width), rightmost = 0.0f;
  bool winnersFive = false;
  for (const Placed& p : TextPlaces(image)) {
    if (p.text == "5") winnersFive = true;
    // The match is over: the controls of play (the tackle face, the keys
    // panel, the skill faces) are put away for the end view.
    for (const char* play : {"抢球", "传球", "W A S D  移动", "Shift  传球/抢球"})
      EXPECT_NE(p.text, play) << "a control of play is still drawn over the end view";
    if (p.text != "得分:" && p.text != "MVP") continue;
    (p.text == "MVP" ? mvps : boards) += 1;
    leftmost = std::min(leftmost, p.x + 0.5f * p.width);
    rightmost = std::max(rightmost, p.x + 0.5f * p.width);
    // The end view is framed so that every footballer's board is seen whole.
    EXPECT_GE(p.x, 0.0f) << p.text;
    EXPECT_GE(p.y, 0.0f) << p.text;
    EXPECT_LE(p.x + p.width, static_cast<float>(s.width)) << p.text;
    EXPECT_LE(p.y + p.height, static_cast<float>(s.height)) << p.text;
  }
  EXPECT_TRUE(winnersFive) << "no side's score reads 5: the match did not end as matches do";
  // The menu's bots make three a side.
  EXPECT_EQ(boards, 6);
  EXPECT_GE(mvps, 1);
  // The line of footballers stands in the middle of the picture, whichever
  // end spots it fills.
  EXPECT_NEAR(0.5f * (leftmost + rightmost), 0.5f * static_cast<float>(s.width), 0.05f * static_cast<float>(s.width));
  ExpectRealGlyphs(image, "MVP");
  ExpectRealGlyphs(image, "得分:");
  ExpectRealGlyphs(image, "观看进球回放");
  // Boards, names and the HUD's words: nothing runs into anything.
  ExpectNoTextOverlaps(image);
  KeepOnlyIfFailed(image);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EndSceneScreenshot,
                         ::testing::Values(Shape{"end", 1280, 720}, Shape{"end-phone", 1560, 720}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name == std::string("end") ? "Wide" : "Phone");
                         });

}  // namespace
}  // namespace soccer
