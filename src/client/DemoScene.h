#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;
class UiDrawer;
class World;

// A small pitch with a few footballer-shaped figures, a ball, a goal, lights
// and Chinese texts: what the client shows until the game registers its
// scenes, and a fixed picture for the screenshot tests and the frame
// benchmark.
struct DemoScene {
  // The glyph check draws the same Chinese text twice and a text of
  // characters no font has once, each white on black at a fixed place, so a
  // test can tell real glyphs from the missing-glyph mark.
  struct GlyphProbe {
    static constexpr std::string_view kText = "开球蓝队胜利";
    static constexpr std::string_view kMissing = "\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82\xEE\x80\x83\xEE\x80\x84\xEE\x80\x85";
    static constexpr int kGlyphs = 6;
    static constexpr float kSize = 32.0f;  // em, pixels
    // Top-left corners of the three text blocks; each sits on a black panel
    // kPanelWidth × kPanelHeight from that corner.
    static constexpr int kX = 24;
    static constexpr int kFirstY = 500;
    static constexpr int kSecondY = 560;
    static constexpr int kMissingY = 620;
    static constexpr int kPanelWidth = 6 * 32 + 24;
    static constexpr int kPanelHeight = 52;
  };

  // The pitch's grass colour before lighting.
  static constexpr Color kGrass{0.30f, 0.62f, 0.25f, 1.0f};

  static void Build(World& world);
  // The head-up texts and the glyph probe, drawn each frame.
  static void DrawOverlay(UiDrawer& ui);
  // Every text the demo shows, for the font atlas.
  static std::vector<std::string> Texts();

  // A footballer of ten solids (body, shorts, legs, arms, head, gradient
  // hair, shoes) with a name label. Returns its root.
  static GameObject& AddFootballer(World& world, std::string name, const Vector3& position, float yaw,
                                   const Color& kit, const Color& hairTop, const Color& hairBottom,
                                   const Color& skin);
};

}  // namespace soccer
