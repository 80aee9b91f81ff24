// Canvases on screens of every shape, the edges a phone keeps, and the states
// a button shows (hover, press, focus, disabled).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

namespace soccer {
namespace {

bool Inside(const Rect& inner, const Rect& outer) {
  constexpr float e = 1e-3f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.Max().x <= outer.Max().x + e &&
         inner.Max().y <= outer.Max().y + e;
}

// Boxes in the four corners of the 1280 × 720 reference, a title at its top
// edge and a back button pinned to the canvas's top-left corner.
struct Layout {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = [this]() -> Canvas& {
    Canvas& c = UiBuilder::AddCanvas(world, "Page");
    c.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    c.SetReferenceResolution({1280, 720});
    return c;
  }();
  std::vector<RectTransform*> corners = {
      &UiBuilder::AddRect(canvas.transform(), "BL", {-590, -335}, {100, 50}),
      &UiBuilder::AddRect(canvas.transform(), "TL", {-590, 335}, {100, 50}),
      &UiBuilder::AddRect(canvas.transform(), "TR", {590, 335}, {100, 50}),
      &UiBuilder::AddRect(canvas.transform(), "BR", {590, -335}, {100, 50}),
  };
  RectTransform& back = [this]() -> RectTransform& {
    RectTransform& r = UiBuilder::AddRect(canvas.transform(), "Back", {}, {120, 40});
    UiBuilder::Pin(r, {0, 1}, {24, -24});
    return r;
  }();
};

TEST(UiScreenShape, TheReferenceFitsInsideEveryScreenAndPinsFollowTheEdges) {
  struct Case {
    float w, h, scale;
  };
  // 4:3, 16:9 small and large, a phone held sideways, 21:9.
  const Case cases[] = {{800, 600, 0.625f}, {1280, 720, 1.0f}, {1920, 1080, 1.5f}, {2340, 1080, 1.5f},
                        {2560, 1080, 1.5f}};
  Layout l;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    l.ui.SetScreenSize({c.w, c.h});
    EXPECT_FLOAT_EQ(l.canvas.ScaleFactor(), c.scale);
    const Rect screen{0, 0, c.w, c.h};
    for (const RectTransform* r : l.corners) EXPECT_TRUE(Inside(r->ScreenRect(), screen)) << r->gameObject().Name();
    // The pinned button sits its margin from the real top-left corner.
    const Rect back = l.back.ScreenRect();
    EXPECT_NEAR(back.x, 24 * c.scale, 1e-3f);
    EXPECT_NEAR(back.Max().y, c.h - 24 * c.scale, 1e-3f);
  }
}

TEST(UiScreenShape, ABlendAskedForStillBlends) {
  // The touch layout keeps its own blend; on 4:3 it then loses the reference's corners.
  Layout l;
  l.canvas.SetReferenceResolution({1280, 720}, 0.5f);
  EXPECT_EQ(l.canvas.screenMatch(), CanvasScreenMatch::MatchWidthOrHeight);
  l.ui.SetScreenSize({800, 600});
  EXPECT_NEAR(l.canvas.ScaleFactor(), std::sqrt(0.625f * (600.0f / 720.0f)), 1e-5f);
  EXPECT_FALSE(Inside(l.corners[0]->ScreenRect(), {0, 0, 800, 600}));
}

TEST(UiScreenShape, CanvasesCoverTheSafeArea) {
  Layout l;
  l.ui.SetScreenSize({2340, 1080});
  l.ui.SetSafeInsets({132, 48, 0, 60});
  const Rect safe = l.ui.SafeArea();
  EXPECT_EQ(safe, (Rect{132, 60, 2340 - 132 - 48, 1080 - 60}));
  EXPECT_FLOAT_EQ(l.canvas.ScaleFactor(), std::min((2340.0f - 180.0f) / 1280.0f, 1020.0f / 720.0f));
  for (const RectTransform* r : l.corners) EXPECT_TRUE(Inside(r->ScreenRect(), safe)) << r->gameObject().Name();
  const float scale = l.canvas.ScaleFactor();
  EXPECT_NEAR(l.back.ScreenRect().x, 132 + 24 * scale, 1e-3f);
  EXPECT_NEAR(l.back.ScreenRect().Max().y, 1080 - 24 * scale, 1e-3f);

  // Insets that make no sense count as none, each on its own axis.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  l.ui.SetSafeInsets({-10, nan, 0, 0});
  EXPECT_EQ(l.ui.SafeArea(), (Rect{0, 0, 2340, 1080}));
  l.ui.SetSafeInsets({1200, 1200, 10, 10});  // nothing left across
  EXPECT_EQ(l.ui.SafeArea(), (Rect{0, 10, 2340, 1060}));
  // The insets stay when the window is resized.
  l.ui.SetScreenSize({1280, 720});
  EXPECT_EQ(l.ui.SafeArea(), (Rect{0, 10, 1280, 700}));
}

// Two themed buttons side by side, a third greyed out, and a popup that can cover the first.
struct Buttons {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  InputService& input = world.Service<InputService>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Button& play = UiBuilder::AddButton(canvas.transform(), "Play", "开始", {-200, 0}, {160, 60});
  Button& quit = UiBuilder::AddButton(canvas.transform(), "Quit", "退出", {0, 0}, {160, 60});
  Button& locked = UiBuilder::AddButton(canvas.transform(), "Locked", "锁定", {200, 0}, {160, 60});
  Canvas& top = UiBuilder::AddCanvas(world, "Top", 1);
  Image& popup = UiBuilder::AddImage(top.transform(), "Popup", {-200, 0}, {200, 100});
  int clicks = 0;

  Buttons() {
    ui.SetScreenSize({1280, 720});
    locked.interactable = false;
    popup.gameObject().SetActive(false);
    play.onClick.AddListener(play, [this] { ++clicks; });
  }
  Vector2 CentreOf(const Button& b) const { return b.rectTransform().ScreenRect().Center(); }
  void Frame() {
    input.BeginFrame();
    ui.ProcessInput(input);
  }
  UiDrawItem ItemOf(const Button& b) const {
    for (const UiDrawItem& i : ui.DrawList())
      if (i.graphic == b.targetGraphic) return i;
    ADD_FAILURE() << b.gameObject().Name() << " is not drawn";
    return {};
  }
};

TEST(UiButtonStates, HoverPressDisabledAndFocusEachShow) {
  Buttons b;
  EXPECT_EQ(b.play.CurrentTint(), Theme::kTintNormal);
  EXPECT_EQ(b.locked.CurrentTint(), Theme::kTintDisabled);

  // The resting mouse lights the button it is on, and only that one.
  b.input.SetMousePosition(b.CentreOf(b.play));
  b.Frame();
  EXPECT_TRUE(b.play.IsHovered());
  EXPECT_EQ(b.play.CurrentTint(), Theme::kTintHighlighted);
  EXPECT_EQ(b.quit.CurrentTint(), Theme::kTintNormal);
  // Held down it shows pressed; let go on it, it clicks and is lit again.
  b.input.SetKey(KeyCode::Mouse0, true);
  b.Frame();
  EXPECT_EQ(b.play.CurrentTint(), Theme::kTintPressed);
  b.input.SetKey(KeyCode::Mouse0, false);
  b.Frame();
  EXPECT_EQ(b.clicks, 1);
  EXPECT_EQ(b.play.CurrentTint(), Theme::kTintHighlighted);
  // A popup over it takes the hover away; so does the mouse leaving.
  b.popup.gameObject().SetActive(true);
  b.Frame();
  EXPECT_FALSE(b.play.IsHovered());
  b.popup.gameObject().SetActive(false);
  b.Frame();
  EXPECT_TRUE(b.play.IsHovered());
  b.input.SetMousePosition({10, 10});
  b.Frame();
  EXPECT_FALSE(b.play.IsHovered());
  EXPECT_EQ(b.ui.Hovered(), nullptr);
  // A disabled button never lights up.
  b.input.SetMousePosition(b.CentreOf(b.locked));
  b.Frame();
  EXPECT_EQ(b.locked.CurrentTint(), Theme::kTintDisabled);
  b.input.SetMousePosition({10, 10});

  // Tab walks what can be pressed, skipping the greyed-out one, and wraps;
  // the focused face is lit and ringed.
  b.input.SetKey(KeyCode::Tab, true);
  b.Frame();
  b.input.SetKey(KeyCode::Tab, false);
  b.Frame();
  EXPECT_EQ(b.ui.Selected(), &b.play);
  EXPECT_TRUE(b.ItemOf(b.play).focused);
  EXPECT_FALSE(b.ItemOf(b.quit).focused);
  EXPECT_EQ(b.play.CurrentTint(), Theme::kTintHighlighted);
  b.ui.SelectNext();
  EXPECT_EQ(b.ui.Selected(), &b.quit);
  b.ui.SelectNext();
  EXPECT_EQ(b.ui.Selected(), &b.play);
  b.input.SetKey(KeyCode::LeftShift, true);
  b.input.SetKey(KeyCode::Tab, true);
  b.Frame();
  b.input.SetKey(KeyCode::Tab, false);
  b.input.SetKey(KeyCode::LeftShift, false);
  EXPECT_EQ(b.ui.Selected(), &b.quit);
  // A covered button is not reached by Tab either.
  b.popup.gameObject().SetActive(true);
  b.ui.SelectNext();
  EXPECT_EQ(b.ui.Selected(), &b.quit);
  b.popup.gameObject().SetActive(false);
  // The pointer takes over: a press elsewhere ends the keyboard's focus.
  b.input.SetMousePosition(b.CentreOf(b.play));
  b.input.SetKey(KeyCode::Mouse0, true);
  b.Frame();
  b.input.SetKey(KeyCode::Mouse0, false);
  b.Frame();
  EXPECT_EQ(b.ui.Selected(), nullptr);
  EXPECT_FALSE(b.ItemOf(b.quit).focused);
  // A selected button that goes away is forgotten.
  b.ui.Select(&b.quit);
  b.quit.gameObject().SetActive(false);
  EXPECT_EQ(b.ui.Selected(), nullptr);
}

}  // namespace
}  // namespace soccer
