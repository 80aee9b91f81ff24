#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace soccer {

// The look every screen shares, in one place: colours, type sizes, spacing
// and the shapes the client draws widgets with. UiBuilder dresses the
// widgets it makes from it, and screens take their sizes and colours from
// here rather than choosing their own, so a page opened from the arena
// looks like the main menu it came from.
//
// Sizes are canvas units on the 1280 × 720 reference canvas; a canvas that
// scales with the screen scales them with everything else.
struct Theme {
  // --- colours ---
  static constexpr Color kInk{0.96f, 0.97f, 1.0f, 1.0f};        // text on the dark panels
  static constexpr Color kInkDim{0.70f, 0.76f, 0.86f, 1.0f};    // captions, hints, notes
  static constexpr Color kAccent{1.0f, 0.80f, 0.20f, 1.0f};     // coins, the title's second line, focus
  static constexpr Color kPanel{0.05f, 0.08f, 0.16f, 0.90f};    // a box on top of the game
  static constexpr Color kPage{0.03f, 0.05f, 0.10f, 0.94f};     // a page that covers the screen
  static constexpr Color kBackdrop{0.0f, 0.02f, 0.05f, 0.62f};  // dims what a prompt stands over
  static constexpr Color kButton{0.12f, 0.45f, 0.90f, 1.0f};    // the face of an ordinary button
  static constexpr Color kButtonPrimary{0.98f, 0.60f, 0.10f, 1.0f};  // the one to press first
  static constexpr Color kButtonQuiet{0.22f, 0.27f, 0.38f, 1.0f};    // back, cancel, quit
  static constexpr Color kButtonLabel{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr Color kField{0.92f, 0.94f, 0.98f, 1.0f};     // fields and drop-downs take dark text
  static constexpr Color kFieldText{0.10f, 0.12f, 0.18f, 1.0f};
  static constexpr Color kFieldHint{0.10f, 0.12f, 0.18f, 0.5f};
  static constexpr Color kTrack{0.30f, 0.34f, 0.44f, 1.0f};     // a slider's groove

  // How a selectable's face is tinted by state (multiplied with its colour):
  // a face rests a little dim so the pointer can light it up.
  static constexpr Color kTintNormal{0.88f, 0.88f, 0.88f, 1.0f};
  static constexpr Color kTintHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr Color kTintPressed{0.62f, 0.62f, 0.66f, 1.0f};
  static constexpr Color kTintDisabled{0.45f, 0.45f, 0.48f, 0.6f};
  static constexpr Color kFocusRing = kAccent;

  // --- type, em sizes ---
  static constexpr int kTitleSize = 76;
  static constexpr int kHeadingSize = 30;
  static constexpr int kButtonTextSize = 24;
  static constexpr int kBodySize = 18;
  static constexpr int kSmallSize = 14;

  // --- spacing ---
  static constexpr float kMargin = 24.0f;  // from the canvas's edges to what is pinned to them
  static constexpr float kGap = 16.0f;     // between neighbours
  static constexpr Vector2 kMenuButton{340.0f, 72.0f};
  static constexpr Vector2 kCornerButton{132.0f, 48.0f};  // back buttons in a page's corner
  static constexpr float kFocusThickness = 3.0f;          // pixels

  // --- shapes the client draws (Image sprites) ---
  static constexpr const char* kButtonSprite = "Button";  // rounded, lit from above
  static constexpr const char* kPanelSprite = "Rounded";
};

}  // namespace soccer
