// The pause menu as a player sees it: the real game under Xvfb, a
// single-player match started with the mouse and Escape pressed on the
// keyboard, at a wide and a 4:3 screen.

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

TEST(PauseScreenshot, ThePauseMenuOverTheMatchAtTwoScreenShapes) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  for (const Shape& s : {Shape{"pause-1280x720", 1280, 720}, Shape{"pause-800x600", 800, 600}}) {
    SCOPED_TRACE(s.name);
    const Image image = Capture(s.name, "--width " + std::to_string(s.width) + " --height " + std::to_string(s.height) +
                                            " --scene 2 --click OK --click SinglePlayerButton --click @3 "
                                            "--click !Escape --frames 360");
    ASSERT_EQ(image.width, s.width);
    ASSERT_EQ(image.height, s.height);
    // The pitch shows dimmed behind the box, so the picture is far from one colour.
    ExpectNotBlank(image, 60, 0.8, s.width, s.height);
    ExpectRealGlyphs(image, "暂停");
    ExpectRealGlyphs(image, "继续比赛");
    ExpectRealGlyphs(image, "离开比赛");
    ExpectRealGlyphs(image, "设置");
    // The menu's own words: each once, on the screen, none running into another.
    const std::vector<std::string> words = {"暂停", "继续比赛", "设置", "离开比赛"};
    std::vector<Placed> menu;
    for (const Placed& p : TextPlaces(image)) {
      // Alone with the bots the match stands still, so there is nothing to tell.
      EXPECT_NE(p.text, "在线比赛不会暂停") << "the online note shows in single player";
      if (std::find(words.begin(), words.end(), p.text) != words.end()) menu.push_back(p);
    }
    ASSERT_EQ(menu.size(), words.size());
    for (size_t i = 0; i < menu.size(); ++i) {
      const Placed& p = menu[i];
      EXPECT_GE(p.x, 0.0f) << p.text;
      EXPECT_GE(p.y, 0.0f) << p.text;
      EXPECT_LE(p.x + p.width, static_cast<float>(s.width)) << p.text;
      EXPECT_LE(p.y + p.height, static_cast<float>(s.height)) << p.text;
      for (size_t j = i + 1; j < menu.size(); ++j) {
        const Placed& q = menu[j];
        const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y || q.y + q.height <= p.y;
        EXPECT_TRUE(apart) << p.text << " runs into " << q.text;
      }
    }
    KeepOnlyIfFailed(image);
  }
}

}  // namespace
}  // namespace soccer
