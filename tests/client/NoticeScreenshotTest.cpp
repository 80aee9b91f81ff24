// A notice of the match as a player sees it: the real game under Xvfb, a
// single-player match against the menu's bots with the bot controller at
// the player's controls, pictured a few frames after its first notice
// ("传球 +100", "进球 +400", ...) comes up.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "support/ScreenCapture.h"

namespace soccer {
namespace {

// Share of the pixels in a band around the box that are dark: the panel's
// shade over whatever is behind it (grass, a shirt, a line) stays dark, and
// bare grass, sky or a white line does not.
double DarkShareAround(const Image& image, const Placed& p, int margin) {
  const int left = static_cast<int>(p.x) - margin, right = static_cast<int>(p.x + p.width) + margin;
  const int top = static_cast<int>(p.y) - margin, bottom = static_cast<int>(p.y + p.height) + margin;
  size_t dark = 0, all = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
      const bool inside = x >= p.x - 2 && x < p.x + p.width + 2 && y >= p.y - 2 && y < p.y + p.height + 2;
      if (inside) continue;  // the words themselves and their outline
      const unsigned char* c = image.At(x, y);
      dark += std::max({c[0], c[1], c[2]}) < 110;
      ++all;
    }
  return all ? static_cast<double>(dark) / static_cast<double>(all) : 0.0;
}

TEST(NoticeScreenshot, TheFirstNoticeOfAMatchStandsOnItsPanel) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const Image image = Capture("notice", "--width 1280 --height 720 --scene 2 --autopilot --fast-forward --click OK "
                                        "--click SinglePlayerButton --click ?NotifBacking --frames 10");
  ExpectNotBlank(image, 60, 0.6);
  // A notice's line ends in the points it gives or takes.
  const std::regex points(".* [+-][0-9]+");
  int lines = 0;
  for (const Placed& p : TextPlaces(image)) {
    if (!std::regex_match(p.text, points)) continue;
    ++lines;
    EXPECT_GT(DarkShareAround(image, p, 8), 0.9) << "\"" << p.text << "\" is not on a dark panel";
  }
  EXPECT_GE(lines, 1) << "no notice was drawn";
  ExpectNoTextOverlaps(image);
  KeepOnlyIfFailed(image);
}

}  // namespace
}  // namespace soccer
