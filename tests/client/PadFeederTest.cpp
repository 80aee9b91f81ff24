/*
 * Feeds a virtual SDL game controller through InputFeeder and checks which axes, buttons and keys
 * InputService then reports, in play with the pointer locked and in menus with it free. Each test
 * gets its own world, feeder and joystick, plugs the pad in and runs a frame so that the feeder
 * can pick the device up. Axis and Press change only the virtual device; nothing reaches the game
 * until Frame carries it over. Down and Up queries describe the latest frame alone, so they are
 * read straight after it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "client/InputFeeder.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/input/PadBindings.h"

namespace soccer {
namespace {

// A virtual pad of SDL's own stands in for a real one: the same game
// controller API, the same hot-plug events, no device needed.
struct PadFixture : ::testing::Test {
  World world;
  InputFeeder feeder;
  // Bound by calling world, so world has to stay declared above it: members initialise in
  // declaration order.
  InputService& input = world.Service<InputService>();
  // Null means no pad is open, which turns Unplug into a no-op.
  SDL_Joystick* joystick = nullptr;
  int device = -1;

  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
  // The unplug that ended the previous test may have left events queued, and this test's new
  // feeder must not act on a device that is gone.
  void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
  // Runs after a failed assertion too, so a test that stops early leaves no virtual device behind
  // for the next.
  void TearDown() override { Unplug(); }

  void Plug() {
    // The pad has as many axes and buttons as SDL's controller enums, so Axis and Press can pass
    // an enum value as the joystick index. It has no hats: the D-pad is four ordinary buttons.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));
  }
  void Unplug() {
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    joystick = nullptr;
  }
  void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
  void Press(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  // The order matters: SDL takes over the virtual device's state, the feeder polls it into the
  // service, and BeginFrame then makes it the frame that queries see.
  void Frame() {
    SDL_JoystickUpdate();
    feeder.Poll(world, nullptr, nullptr);
    input.BeginFrame();
  }
};

TEST_F(PadFixture, InPlayTheSticksMoveAndTurnAndTheButtonsAreTheKeyboardsKeys) {
  input.SetCursorLockState(CursorLockMode::Locked);
  Plug();
  Frame();
  ASSERT_TRUE(feeder.Pads().Connected()) << "the added pad was opened";
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // up on the stick is forward
  Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32767);
  Press(SDL_CONTROLLER_BUTTON_B, true);
  Press(SDL_CONTROLLER_BUTTON_A, true);
  Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frame();
  // Full right and full forward make (1, 1), of length 1.414. Each axis comes out as 1 / 1.414 =
  // 0.707, so a diagonal is no faster than a straight push.
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.707f, 0.01f);
  EXPECT_NEAR(input.GetAxis("Vertical"), 0.707f, 0.01f);
  // The right stick arrives as mouse movement, so it is not held to the -1 to 1 of a stick.
  EXPECT_LT(input.GetAxis("Mouse X"), -1.0f);
  EXPECT_TRUE(input.GetButtonDown("Fire1")) << "B charges a shot";
  EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftShift)) << "A passes";
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Q)) << "LB curls left";
  EXPECT_TRUE(input.GetKeyDown(KeyCode::C)) << "the right trigger sprints";
  Press(SDL_CONTROLLER_BUTTON_B, false);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
  Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Fire1")) << "the release is the shot";
  // 3000 of 32767 is about 0.09 of full travel, and it has to read as exactly zero, not merely as
  // little.
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  // A key the pad does not hold stays the keyboard's.
  input.SetKey(KeyCode::E, true);
  Frame();
  EXPECT_TRUE(input.GetKey(KeyCode::E));
}

TEST_F(PadFixture, InTheMenusThePadMovesThePointerAndPresses) {
  input.SetCursorLockState(CursorLockMode::None);
  input.SetMousePosition({100.0f, 100.0f});
  Plug();
  Frame();
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // The two waits put about a tenth of a second between polls with the stick held over; in that
  // time the pointer must get from 100 to past 110.
  SDL_Delay(50);
  Frame();
  SDL_Delay(50);
  Frame();
  EXPECT_GT(input.MousePosition().x, 110.0f) << "the pointer moved right";
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f) << "nobody walks in a menu";
  Press(SDL_CONTROLLER_BUTTON_A, true);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse0)) << "A presses what is under the pointer";
  Press(SDL_CONTROLLER_BUTTON_A, false);
  Press(SDL_CONTROLLER_BUTTON_B, true);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Mouse0));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape)) << "B goes back";
}

TEST_F(PadFixture, APadPulledOutLetsGoOfEverythingItHeld) {
  input.SetCursorLockState(CursorLockMode::Locked);
  Plug();
  Frame();
  Press(SDL_CONTROLLER_BUTTON_X, true);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Frame();
  ASSERT_TRUE(input.GetButton("Fire2"));
  // X and the stick are still held when the device goes, so the next frame has to drop them
  // without the test releasing anything.
  Unplug();
  Frame();
  EXPECT_FALSE(feeder.Pads().Connected());
  EXPECT_FALSE(input.GetButton("Fire2")) << "no button stays held by a pad that is gone";
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  // A pad plugged in again plays at once.
  Plug();
  Frame();
  EXPECT_TRUE(feeder.Pads().Connected());
}


// The table the options screen shows is the one the pad plays by: every row
// pressed alone in play presses what the row names, and lets go with it.
TEST_F(PadFixture, EveryRowOfTheShownBindingsIsWhatThePadPresses) {
  input.SetCursorLockState(CursorLockMode::Locked);
  Plug();
  Frame();
  ASSERT_TRUE(feeder.Pads().Connected());
  // Turns a table button into device input; triggers are axes in SDL, so they go to full travel. A
  // PadButton without a case would press nothing, and its row would fail the held check.
  auto press = [&](PadButton b, bool down) {
    switch (b) {
      case PadButton::LeftTrigger: Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, down ? 32767 : 0); return;
      case PadButton::RightTrigger: Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, down ? 32767 : 0); return;
      case PadButton::A: Press(SDL_CONTROLLER_BUTTON_A, down); return;
      case PadButton::B: Press(SDL_CONTROLLER_BUTTON_B, down); return;
      case PadButton::X: Press(SDL_CONTROLLER_BUTTON_X, down); return;
      case PadButton::Y: Press(SDL_CONTROLLER_BUTTON_Y, down); return;
      case PadButton::LeftShoulder: Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, down); return;
      case PadButton::RightShoulder: Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down); return;
      case PadButton::DpadLeft: Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, down); return;
      case PadButton::DpadRight: Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, down); return;
      case PadButton::DpadUp: Press(SDL_CONTROLLER_BUTTON_DPAD_UP, down); return;
      case PadButton::DpadDown: Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, down); return;
      case PadButton::Start: Press(SDL_CONTROLLER_BUTTON_START, down); return;
    }
  };
  // A row names either a key or, when its key is None, an input button by name.
  auto held = [&](const PadBinding& b) {
    return b.key != KeyCode::None ? input.GetKey(b.key) : input.GetButton(b.inputButton);
  };
  for (const PadBinding& b : kPadPlayBindings) {
    SCOPED_TRACE(std::string(b.buttonLabel));
    EXPECT_FALSE(b.action.empty());
    press(b.button, true);
    Frame();
    EXPECT_TRUE(held(b)) << "the row says " << b.action;
    // Nothing else of the table is pressed by it (rows feeding one key aside).
    for (const PadBinding& other : kPadPlayBindings)
      if (&other != &b && (other.key != b.key || other.inputButton != b.inputButton)) {
        EXPECT_FALSE(held(other)) << other.buttonLabel;
      }
    // Let go before the next row, or this button would fail that row's check that nothing else is
    // held.
    press(b.button, false);
    Frame();
    EXPECT_FALSE(held(b));
  }
}

// Start opens the pause menu in play and, the pointer free over it, closes it again.
TEST_F(PadFixture, StartIsEscapeInPlayAndInTheMenus) {
  Plug();
  for (const CursorLockMode mode : {CursorLockMode::Locked, CursorLockMode::None}) {
    input.SetCursorLockState(mode);
    // A frame with nothing pressed lets the new lock mode settle, so the press after it is made
    // wholly in that mode.
    Frame();
    Press(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape)) << "pointer lock " << static_cast<int>(mode);
    // The next round needs a fresh press to get a down edge.
    Press(SDL_CONTROLLER_BUTTON_START, false);
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));
  }
}

}  // namespace
}  // namespace soccer
