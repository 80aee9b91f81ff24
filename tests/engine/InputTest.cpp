/*
 * Feeds raw input into a world's InputService and checks what the game reads back. Keys, buttons,
 * axes, mouse movement and touches are fed first, and BeginFrame then turns them into the state
 * and edges that the getters report for that frame, so a check on fed input comes after a
 * BeginFrame. The first group drives the service directly. The second builds a small HUD, where
 * touches reach the on-screen stick, look pad and buttons during BeginFrame and come out as the
 * same axes, buttons and keys a device would give.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenLookPad.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/TouchRestMarker.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

namespace soccer {
namespace {

// One frame's held, down and up flags for a key or button. The defaulted comparison lets a test
// check all three at once, so a stray edge fails even when the held state is right.
struct Edges {
  bool held, down, up;
  bool operator==(const Edges&) const = default;
};

Edges KeyEdges(const InputService& in, KeyCode k) { return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)}; }
Edges ButtonEdges(const InputService& in, const char* b) {
  return {in.GetButton(b), in.GetButtonDown(b), in.GetButtonUp(b)};
}

TEST(Input, DownAndUpLastExactlyOneFrame) {
  World world;
  InputService& in = world.Service<InputService>();
  in.SetKey(KeyCode::Space, true);
  // The fed key becomes visible here. Down is true in this frame alone, although the key stays
  // held in the next one.
  in.BeginFrame();
  EXPECT_EQ(KeyEdges(in, KeyCode::Space), (Edges{true, true, false}));
  EXPECT_EQ(ButtonEdges(in, "Jump"), (Edges{true, true, false}));
  EXPECT_TRUE(in.AnyKeyDown());
  in.BeginFrame();
  EXPECT_EQ(KeyEdges(in, KeyCode::Space), (Edges{true, false, false}));
  EXPECT_EQ(ButtonEdges(in, "Jump"), (Edges{true, false, false}));
  in.SetKey(KeyCode::Space, false);
  in.BeginFrame();
  EXPECT_EQ(KeyEdges(in, KeyCode::Space), (Edges{false, false, true}));
  EXPECT_EQ(ButtonEdges(in, "Jump"), (Edges{false, false, true}));
  in.BeginFrame();
  EXPECT_EQ(KeyEdges(in, KeyCode::Space), (Edges{false, false, false}));
  EXPECT_FALSE(in.AnyKeyDown());
}

TEST(Input, TapBetweenTwoFramesHoldsForOneFrame) {
  World world;
  InputService& in = world.Service<InputService>();
  in.SetKey(KeyCode::F, true);
  // Press and release both arrive before the frame begins. If the service kept just the last fed
  // state, the tap would vanish. The press is reported first, as held and down, and the release
  // waits for the next frame.
  in.SetKey(KeyCode::F, false);
  in.SetButton("Fire1", true);
  in.SetButton("Fire1", false);
  in.BeginFrame();
  EXPECT_EQ(KeyEdges(in, KeyCode::F), (Edges{true, true, false}));
  EXPECT_EQ(ButtonEdges(in, "Fire1"), (Edges{true, true, false}));
  in.BeginFrame();
  EXPECT_EQ(KeyEdges(in, KeyCode::F), (Edges{false, false, true}));
  EXPECT_EQ(ButtonEdges(in, "Fire1"), (Edges{false, false, true}));
}

// Every control the gameplay input reads answers to a default device.
TEST(Input, GameplayVocabularyIsBound) {
  struct Case {
    const char* button;
    KeyCode key;
  };
  for (const Case c : {Case{"Jump", KeyCode::Space}, Case{"Fire1", KeyCode::Mouse0}, Case{"Fire2", KeyCode::Mouse1},
                       Case{"Submit", KeyCode::Return}, Case{"Cancel", KeyCode::Escape}}) {
    SCOPED_TRACE(c.button);
    // A fresh world for each pair, so a key still held from an earlier case cannot make a later
    // button pass.
    World world;
    InputService& in = world.Service<InputService>();
    in.SetKey(c.key, true);
    in.BeginFrame();
    EXPECT_TRUE(in.GetButtonDown(c.button));
  }
  World world;
  InputService& in = world.Service<InputService>();
  for (KeyCode k : {KeyCode::C, KeyCode::Q, KeyCode::E, KeyCode::X, KeyCode::LeftShift, KeyCode::R, KeyCode::F,
                    KeyCode::G, KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::P, KeyCode::Return})
    in.SetKey(k, true);
  in.SetKey(KeyCode::W, true);
  in.SetKey(KeyCode::A, true);
  in.AddMouseMovement({30, -20});
  in.BeginFrame();
  for (KeyCode k : {KeyCode::C, KeyCode::Q, KeyCode::E, KeyCode::X, KeyCode::LeftShift, KeyCode::R, KeyCode::F,
                    KeyCode::G, KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::P, KeyCode::Return})
    EXPECT_TRUE(in.GetKeyDown(k)) << KeyCodeName(k);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1.0f);
  EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 1.0f);
  // Mouse movement is scaled by 0.1 on its way to the axis: 30 gives 3.0 and -20 gives -2.0.
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -2.0f);
  in.BeginFrame();  // the mouse did not move this frame
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.0f);
  // A was never released, so the key axis stays at -1, while mouse movement counts for a single
  // frame.
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1.0f);
}

TEST(Input, AxesTakeTheStrongestSource) {
  World world;
  InputService& in = world.Service<InputService>();
  struct Step {
    const char* what;
    std::vector<std::pair<KeyCode, bool>> keys;
    float stick;
    float expected;
  };
  // The steps share one service and build on each other, since a step lists just the keys that
  // change. D goes down in the second step and stays down until the sixth. In the fourth, A (-1)
  // and D (+1) sum to 0, so the stick's -0.4 is the stronger source. In the fifth, D alone gives
  // +1 against a stick at -1, equal in size, and the stick wins. Reordering or removing a step
  // changes the later expectations.
  const std::vector<Step> steps = {
      {"stick alone", {}, -0.4f, -0.4f},
      {"key beats a half stick", {{KeyCode::D, true}}, -0.4f, 1.0f},
      {"arrow and letter agree", {{KeyCode::RightArrow, true}}, -0.4f, 1.0f},
      {"opposite letters cancel, the stick remains", {{KeyCode::A, true}, {KeyCode::RightArrow, false}}, -0.4f, -0.4f},
      {"a tie goes to the fed value", {{KeyCode::A, false}}, -1.0f, -1.0f},
      {"all released", {{KeyCode::A, false}, {KeyCode::D, false}}, 0.0f, 0.0f},
      {"not a number reads as rest", {}, std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (auto [k, on] : s.keys) in.SetKey(k, on);
    // The stick value is fed again for each step, after the keys and before the frame that merges
    // them.
    in.SetAxis("Horizontal", s.stick);
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), s.expected);
  }
}

TEST(Input, ButtonsMergeFedStateAndKeys) {
  World world;
  InputService& in = world.Service<InputService>();
  in.SetButton("Fire1", true);  // the on-screen shoot button
  in.BeginFrame();
  in.SetKey(KeyCode::Mouse0, true);
  in.BeginFrame();
  // A second source joining a button that is already held must not count as a new press, so down
  // stays false.
  EXPECT_EQ(ButtonEdges(in, "Fire1"), (Edges{true, false, false}));
  in.SetButton("Fire1", false);
  in.BeginFrame();
  EXPECT_EQ(ButtonEdges(in, "Fire1"), (Edges{true, false, false}));  // the mouse still holds it
  in.SetKey(KeyCode::Mouse0, false);
  in.BeginFrame();
  // Up comes when the last source lets go. Fire1 was fed up two frames earlier, but the mouse kept
  // it held until now.
  EXPECT_EQ(ButtonEdges(in, "Fire1"), (Edges{false, false, true}));

  // Names nobody fed read as idle; a new name works once fed.
  EXPECT_FALSE(in.GetButton("Emote"));
  EXPECT_FLOAT_EQ(in.GetAxis("Throttle"), 0.0f);
  in.SetButton("Emote", true);
  in.SetAxis("Throttle", 0.5f);
  // Emote is now both fed and bound to T, so the focus check below has to clear two sources of the
  // same button.
  in.BindButton("Emote", KeyCode::T);
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("Emote"));
  EXPECT_FLOAT_EQ(in.GetAxis("Throttle"), 0.5f);

  // Losing focus lets everything go.
  in.SetKey(KeyCode::T, true);
  in.BeginFrame();
  // Drops held keys, fed buttons and fed axes together. The release still passes through
  // BeginFrame, so the game sees an ordinary up edge and not a button that silently goes dead.
  in.ReleaseAll();
  in.BeginFrame();
  EXPECT_EQ(ButtonEdges(in, "Emote"), (Edges{false, false, true}));
  EXPECT_EQ(KeyEdges(in, KeyCode::T), (Edges{false, false, true}));
  EXPECT_FLOAT_EQ(in.GetAxis("Throttle"), 0.0f);
}

TEST(Input, TouchesGoThroughTheirPhases) {
  World world;
  InputService& in = world.Service<InputService>();
  // Lists the current touches as finger id and phase in the order the service reports them, so the
  // comparisons below check the order as well. Finger 4 stays ahead of finger 1 because it landed
  // first, not because of its id.
  const auto phases = [&] {
    std::vector<std::pair<int, TouchPhase>> out;
    for (const Touch& t : in.Touches()) out.emplace_back(t.fingerId, t.phase);
    return out;
  };
  using P = TouchPhase;

  in.TouchDown(4, {100, 100});
  in.BeginFrame();
  EXPECT_EQ(phases(), (std::vector<std::pair<int, P>>{{4, P::Began}}));
  in.TouchMove(4, {110, 95});
  in.TouchDown(1, {500, 300});
  in.BeginFrame();
  EXPECT_EQ(phases(), (std::vector<std::pair<int, P>>{{4, P::Moved}, {1, P::Began}}));
  // The delta is the movement since the last frame: from (100, 100) to (110, 95) is (10, -5).
  EXPECT_EQ(in.GetTouch(0)->deltaPosition, Vector2(10, -5));
  in.TouchUp(4, {110, 95});
  in.TouchCancel(1);
  in.BeginFrame();
  EXPECT_EQ(phases(), (std::vector<std::pair<int, P>>{{4, P::Ended}, {1, P::Canceled}}));
  // Ended and canceled touches are reported for one frame and are gone in the next, after which an
  // index of 0 finds nothing.
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
  EXPECT_FALSE(in.GetTouch(0));

  // A tap inside one frame still begins, then ends.
  in.TouchDown(2, {50, 50});
  // As with a key tap, the end is held back one frame so that the game sees both phases.
  in.TouchUp(2, {50, 50});
  in.BeginFrame();
  EXPECT_EQ(phases(), (std::vector<std::pair<int, P>>{{2, P::Began}}));
  in.BeginFrame();
  EXPECT_EQ(phases(), (std::vector<std::pair<int, P>>{{2, P::Ended}}));

  // Bad ids and positions are dropped; the count is bounded.
  in.TouchDown(-1, {1, 1});
  in.TouchDown(3, {std::numeric_limits<float>::infinity(), 1});
  // Thirty more fingers are offered, more than the service keeps. Index 0 must be finger 10, which
  // shows that neither the negative id nor the infinite position took a place, and that the
  // earliest touches are the ones kept.
  for (int id = 10; id < 40; ++id) in.TouchDown(id, {1, 1});
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), static_cast<int>(InputService::kMaxTouches));
  EXPECT_EQ(in.GetTouch(0)->fingerId, 10);
}

TEST(Input, StickRestPositionsAreTheMarkers) {
  World world;
  InputService& in = world.Service<InputService>();
  GameObject& rig = world.CreateObject("UITouchRig");
  // The marker is looked up by its object's name. It hangs under the rig so that the rig's active
  // state can hide it at the end of the test.
  GameObject& marker = world.CreateObject("JoystickMove", &rig.transform());
  marker.AddComponent<TouchRestMarker>();
  marker.transform().SetPosition({200, 150, 0});

  ASSERT_TRUE(in.StickRestPosition("JoystickMove"));
  EXPECT_EQ(*in.StickRestPosition("JoystickMove"), Vector2(200, 150));
  EXPECT_TRUE(in.SetStickRestPosition("JoystickMove", {320, 180}));
  // Setting the rest position moves the marker object itself, so the marker holds the one copy of
  // the value. The z coordinate stays 0.
  EXPECT_EQ(marker.transform().Position(), Vector3(320, 180, 0));
  // No marker has this name, so nothing is moved and the call reports false.
  EXPECT_FALSE(in.SetStickRestPosition("Sprint", {1, 1}));
  // Deactivating the parent is enough: a marker that is inactive through its rig no longer gives a
  // rest position.
  rig.SetActive(false);
  EXPECT_FALSE(in.StickRestPosition("JoystickMove"));
}

TEST(Input, CursorAndKeyNames) {
  World world;
  InputService& in = world.Service<InputService>();
  EXPECT_EQ(in.CursorLockState(), CursorLockMode::None);
  in.SetCursorLockState(CursorLockMode::Locked);
  in.SetCursorVisible(false);
  EXPECT_EQ(in.CursorLockState(), CursorLockMode::Locked);
  EXPECT_FALSE(in.CursorVisible());
  // A value outside the enum is ignored and the earlier lock state stays.
  in.SetCursorLockState(static_cast<CursorLockMode>(42));
  EXPECT_EQ(in.CursorLockState(), CursorLockMode::Locked);

  // Walks the whole enum, so a new key code without a name that parses back to it fails here with
  // its index.
  for (size_t i = 0; i < kKeyCodeCount; ++i) {
    const KeyCode k = static_cast<KeyCode>(i);
    EXPECT_EQ(ParseKeyCode(KeyCodeName(k)), k) << i;
  }
  // Names are matched without regard to case.
  EXPECT_EQ(ParseKeyCode("leftshift"), KeyCode::LeftShift);
  EXPECT_FALSE(ParseKeyCode("Hyper"));
  // Out-of-range codes are neither stored nor reported.
  in.SetKey(KeyCode::Count, true);
  in.BeginFrame();
  EXPECT_FALSE(in.GetKey(KeyCode::Count));
}

// --- on-screen controls ---

// A match HUD on a 1280 x 720 screen: the left half steers with a dynamic
// stick that rests at a marker, the right half looks around, and two
// buttons sit inside the look area.
struct Hud {
  // The members are initialised from top to bottom, and Area and Button use canvas, so world and
  // canvas must stay declared ahead of the controls.
  World world;
  InputService& in = world.Service<InputService>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");
  OnScreenStick& stick = Area("MoveArea", {0, 0}, {0.5f, 1}).gameObject().AddComponent<OnScreenStick>();
  OnScreenLookPad& look = Area("LookArea", {0.5f, 0}, {1, 1}).gameObject().AddComponent<OnScreenLookPad>();
  OnScreenButton& shoot = Button("ShootGame", {1100, 200});
  OnScreenButton& sprint = Button("SprintGame", {1100, 350});
  GameObject& rest = world.CreateObject("JoystickMove", &canvas.transform());

  Hud() {
    stick.restMarker = "JoystickMove";
    shoot.buttonName = "Fire1";
    // Sprint holds a key where shoot holds a named button, so both ways of wiring an on-screen
    // button are covered.
    sprint.key = KeyCode::C;
    rest.AddComponent<TouchRestMarker>();
    rest.transform().SetPosition({200, 150, 0});
    // Runs one frame without touches, so each test starts with the controls already set up and at
    // rest.
    in.BeginFrame();
  }
  // Anchors are fractions of the canvas, and with a zero size delta the rectangle fills exactly
  // the space between them. On the 1280 x 720 screen, (0, 0) to (0.5, 1) covers 640 x 720.
  RectTransform& Area(const char* name, Vector2 min, Vector2 max) {
    RectTransform& r = UiBuilder::AddRect(canvas.transform(), name, {}, {});
    r.SetAnchors(min, max);
    r.SetSizeDelta({0, 0});
    r.SetAnchoredPosition({0, 0});
    return r;
  }
  OnScreenButton& Button(const char* name, Vector2 at) {
    RectTransform& r = UiBuilder::AddRect(canvas.transform(), name, {}, {100, 100});
    r.transform().SetPosition({at.x, at.y, 0});
    return r.gameObject().AddComponent<OnScreenButton>();
  }
};

TEST(InputOnScreen, StickSteersInTheSameFrameAndKeepsItsFinger) {
  Hud h;
  EXPECT_EQ(h.stick.Origin(), Vector2(200, 150));  // at rest on its marker
  EXPECT_EQ(h.stick.Knob(), Vector2(200, 150));

  h.in.TouchDown(7, {300, 300});
  // The controls handle touches inside BeginFrame, so the axes already reflect the finger in the
  // same frame, with no world update in between.
  h.in.BeginFrame();
  EXPECT_TRUE(h.stick.IsHeld());
  EXPECT_EQ(h.stick.Origin(), Vector2(300, 300));  // dynamic: under the thumb
  // The origin has jumped to the finger, so the offset, and with it the axis, starts at zero.
  EXPECT_FLOAT_EQ(h.in.GetAxis("Horizontal"), 0.0f);

  h.in.TouchMove(7, {330, 340});
  h.in.BeginFrame();
  // The stick's radius is 75. The finger moved (30, 40) from the origin, a length of 50 and so
  // inside the radius, which gives 30 / 75 = 0.4 and 40 / 75.
  EXPECT_NEAR(h.in.GetAxis("Horizontal"), 0.4f, 1e-5f);
  EXPECT_NEAR(h.in.GetAxis("Vertical"), 40.0f / 75.0f, 1e-5f);

  // Sliding over the look area still steers, clamped to a full deflection.
  h.in.TouchMove(7, {700, 300});
  h.in.BeginFrame();
  EXPECT_FLOAT_EQ(h.in.GetAxis("Horizontal"), 1.0f);
  // The finger is 400 to the right of the origin, but the knob stops at the radius: 300 + 75 =
  // 375.
  EXPECT_EQ(h.stick.Knob(), Vector2(375, 300));
  // The stick took this finger when it landed and keeps it until it lifts, so the look pad under
  // it must not turn the view.
  EXPECT_FLOAT_EQ(h.in.GetAxis("Mouse X"), 0.0f);

  h.in.TouchUp(7, {700, 300});
  h.in.BeginFrame();
  EXPECT_FALSE(h.stick.IsHeld());
  EXPECT_FLOAT_EQ(h.in.GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(h.stick.Knob(), Vector2(200, 150));

  // The layout editor moved the marker and made the stick twice as big.
  EXPECT_TRUE(h.in.SetStickRestPosition("JoystickMove", {250, 200}));
  h.stick.transform().SetLocalScale({2, 2, 1});
  h.in.TouchDown(8, {100, 100});
  h.in.BeginFrame();
  h.in.TouchMove(8, {175, 100});
  h.in.BeginFrame();
  // Scale 2 doubles the radius to 150, so the same 75 of travel now gives half a deflection.
  EXPECT_NEAR(h.in.GetAxis("Horizontal"), 0.5f, 1e-5f);
  h.in.TouchUp(8, {175, 100});
  h.in.BeginFrame();
  // After the release the stick goes back to where the marker is now, not where it was when the
  // HUD was built.
  EXPECT_EQ(h.stick.Origin(), Vector2(250, 200));
}

TEST(InputOnScreen, ButtonsHoldTheirButtonOrKey) {
  Hud h;
  // Lands on the shoot button, which lies inside the look area; the button gets the touch and not
  // the pad.
  h.in.TouchDown(1, {1100, 200});
  h.in.BeginFrame();
  EXPECT_TRUE(h.in.GetButtonDown("Fire1"));
  h.in.TouchDown(2, {1090, 360});
  h.in.TouchMove(1, {1000, 260});  // a held button keeps its finger, and does not look
  h.in.BeginFrame();
  EXPECT_TRUE(h.in.GetButton("Fire1"));
  EXPECT_TRUE(h.in.GetKeyDown(KeyCode::C));
  EXPECT_FLOAT_EQ(h.in.GetAxis("Mouse X"), 0.0f);
  h.in.TouchUp(2, {1090, 360});
  h.in.BeginFrame();
  EXPECT_TRUE(h.in.GetKeyUp(KeyCode::C));  // the release the sprint waits for
  EXPECT_TRUE(h.in.GetButton("Fire1"));
  h.in.TouchUp(1, {1000, 260});
  h.in.BeginFrame();
  EXPECT_TRUE(h.in.GetButtonUp("Fire1"));

  // A hidden button takes nothing; the touch falls through to the look area.
  h.shoot.gameObject().SetActive(false);
  h.in.TouchDown(3, {1100, 200});
  h.in.BeginFrame();
  EXPECT_FALSE(h.in.GetButton("Fire1"));
  EXPECT_TRUE(h.look.IsHeld());
}

TEST(InputOnScreen, LookPadMovesLikeTheMouse) {
  Hud h;
  // Applies to the pad's finger and not to the real mouse: the 5 units fed below still read as 5 *
  // 0.1 = 0.5.
  h.look.sensitivity = 2.0f;
  h.in.TouchDown(4, {900, 400});
  h.in.AddMouseMovement({5, 0});
  h.in.BeginFrame();
  EXPECT_FLOAT_EQ(h.in.GetAxis("Mouse X"), 0.5f);  // only the mouse moved yet
  h.in.TouchMove(4, {920, 390});
  h.in.BeginFrame();
  // The finger moved (20, -10). Times the sensitivity of 2 and the mouse scale of 0.1, that is 4.0
  // and -2.0.
  EXPECT_FLOAT_EQ(h.in.GetAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(h.in.GetAxis("Mouse Y"), -2.0f);
  h.in.BeginFrame();  // the finger rests
  EXPECT_FLOAT_EQ(h.in.GetAxis("Mouse X"), 0.0f);
}

}  // namespace
}  // namespace soccer
