#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;
class RectTransform;
class World;

// A small pitch with a few footballer-shaped figures, a ball, a goal, lights
// and Chinese texts: what the client shows until the game registers its
// scenes, and a fixed picture for the screenshot tests and the frame
// benchmark.
struct DemoScene {
  // The glyph check draws the same Chinese text twice and a text of
  // characters no font has once, each white on black at a fixed place, so a
  // test can tell real glyphs from the missing-glyph mark. The probe's
  // characters appear nowhere else, so they also show that characters first
  // met at run time reach the font atlas.
  struct GlyphProbe {
    static constexpr std::string_view kText = "龙凤鑫鹏燕鸿";
    // U+E000 … U+E005, private-use characters no font draws.
    static constexpr std::string_view kMissing =
        "\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82\xEE\x80\x83\xEE\x80\x84\xEE\x80\x85";
    static constexpr int kGlyphs = 6;
    static constexpr float kSize = 32.0f;  // em, pixels
    // Top-left corners of the three panels in window pixels (y down, as in
    // the PNG); each text starts 6 px right of and 4 px below its corner.
    static constexpr int kX = 24;
    static constexpr int kFirstY = 500;
    static constexpr int kSecondY = 560;
    static constexpr int kMissingY = 620;
    static constexpr int kPanelWidth = 6 * 32 + 24;
    static constexpr int kPanelHeight = 52;
  };

  // The pitch's grass colour before lighting.
  static constexpr Color kGrass{0.30f, 0.62f, 0.25f, 1.0f};

  // The 3D scene and its UI (a screen-space canvas with the score, notices,
  // a few widgets and the glyph probe).
  static void Build(World& world);
  // The texts the demo shows, for the font atlas (the probe's excepted).
  static std::vector<std::string> Texts();
  // Places a UI element by its top-left corner, in pixels from the screen's
  // top-left corner, as screen layouts are usually drawn.
  static void PlaceTopLeft(RectTransform& rect, float x, float y);

  // A footballer: the animation rig's boxes in kit, skin and boots, a
  // gradient hair, an animator jogging it, and a name label. Returns its root.
  static GameObject& AddFootballer(World& world, std::string name, const Vector3& position, float yaw,
                                   const Color& kit, const Color& hairTop, const Color& hairBottom,
                                   const Color& skin);
};

}  // namespace soccer
