// The main menu as the window draws it, on a desktop's 16:9 and on a phone
// held sideways: the stadium behind it, every word in real glyphs and inside
// the picture, nothing drawn over anything else.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScreenCapture.h"
#include "support/VirtualDisplay.h"

namespace soccer {
namespace {

struct MenuShape {
  const char* name;
  int width, height;
};

class MenuScreenshot : public ::testing::TestWithParam<MenuShape> {};

// Grass under any light: green well above red and blue.
size_t GrassPixels(const Image& image) {
  size_t green = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.At(x, y);
      if (p[1] > 50 && p[1] > p[0] * 1.25 && p[1] > p[2] * 1.25) ++green;
    }
  return green;
}

TEST_P(MenuScreenshot, ShowsTheStadiumTheTitleTheButtonsAndTheProfile) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const MenuShape shape = GetParam();
  const Image image = Capture(shape.name, "--frames 30 --width " + std::to_string(shape.width) + " --height " +
                                              std::to_string(shape.height));
  ExpectNotBlank(image, 200, 0.5, shape.width, shape.height);
  // The pitch shows round the menu, not a flat backdrop.
  EXPECT_GT(GrassPixels(image), static_cast<size_t>(image.width) * image.height / 10) << "no stadium behind the menu";
  for (const char* word : {"足球", "单人游戏", "在线游戏", "退出", "新玩家"}) ExpectRealGlyphs(image, word);
  // Every word lies wholly inside the picture: none is cut by its edge.
  const std::vector<Placed> placed = TextPlaces(image);
  EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.text.find("2000") != std::string::npos; }))
      << "the coins are not shown";
  for (const Placed& p : placed)
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.width <= image.width && p.y + p.height <= image.height)
        << "\"" << p.text << "\" is cut at (" << p.x << ", " << p.y << ") size " << p.width << " x " << p.height;
  ExpectNoTextOverlaps(image);
  KeepOnlyIfFailed(image);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuScreenshot,
                         ::testing::Values(MenuShape{"menu-desktop", 1280, 720}, MenuShape{"menu-phone", 1170, 540}),
                         [](const auto& info) { return std::string(info.param.width == 1280 ? "Desktop" : "Phone"); });

}  // namespace
}  // namespace soccer
