/*
 * Tests the path from SDL's event queue to the game's input service. The fixture's helpers build
 * raw SDL events and push them on the real queue; Frame then has the feeder drain it and starts a
 * new input frame, after which the tests read keys, axes, touches and typed text from the service.
 * Positions are checked against a 1280 by 720 screen.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "client/InputFeeder.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"

namespace soccer {
namespace {

// SDL's event queue needs only the events subsystem: no display.
struct FeederFixture : ::testing::Test {
  World world;
  InputFeeder feeder;
  // This reference comes from world, which therefore has to be declared first.
  InputService& input = world.Service<InputService>();

  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
  // The queue belongs to the whole process, so events left over from SDL's start or an earlier
  // test would otherwise show up in this one.
  void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

  // SDL copies the event into its queue, so a local one will do. A return of 1 means queued; 0
  // would mean an event filter dropped it.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Key(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    Push(e);
  }
  void MouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    Push(e);
  }
  // SDL gives finger positions as fractions of the window from its top left corner, not as pixels.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  // Polling comes before BeginFrame so that the events pushed so far count as this frame's input.
  // The result is the feeder's own: false once it has read a quit event.
  bool Frame() {
    const bool open = feeder.Poll(world, nullptr, nullptr);
    input.BeginFrame();
    return open;
  }
};

TEST_F(FeederFixture, KeysReachTheInputServiceOncePerPress) {
  Key(SDLK_w, true);
  Key(SDLK_w, true, true);  // key repeat is not a new press
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);
  // A repeat in a later frame leaves the key held without a second GetKeyDown.
  Key(SDLK_w, true, true);
  Frame();
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
  Key(SDLK_w, false);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
}

TEST_F(FeederFixture, MouseButtonsAreKeysAndTheirPositionIsFlipped) {
  MouseButton(SDL_BUTTON_LEFT, true, 100, 20);
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
  EXPECT_FLOAT_EQ(input.MousePosition().x, 100.0f);
  EXPECT_FLOAT_EQ(input.MousePosition().y, 700.0f);  // 720-high screen, origin bottom-left
  // What SDL makes up from a touch is not a second pointer.
  MouseButton(SDL_BUTTON_LEFT, false, 500, 500, SDL_TOUCH_MOUSEID);
  Frame();
  // Had the made-up release counted, Fire1 would be up and x would be 500.
  EXPECT_TRUE(input.GetButton("Fire1"));
  EXPECT_FLOAT_EQ(input.MousePosition().x, 100.0f);
}

TEST_F(FeederFixture, FingersBecomeTouchesInScreenPixels) {
  Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f);
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0)->phase, TouchPhase::Began);
  // A quarter across is 0.25 × 1280 = 320. A quarter down is three quarters up once flipped: 0.75
  // × 720 = 540.
  EXPECT_FLOAT_EQ(input.GetTouch(0)->position.x, 320.0f);
  EXPECT_FLOAT_EQ(input.GetTouch(0)->position.y, 540.0f);
  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(input.GetTouch(0)->phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(input.GetTouch(0)->position.y, 360.0f);
  Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(input.GetTouch(0)->phase, TouchPhase::Ended);
}

TEST_F(FeederFixture, TypedTextEditingKeysAndLostFocus) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The two characters take six bytes in UTF-8 plus the terminator, well within SDL's fixed
  // 32-byte text buffer.
  std::strcpy(text.text.text, "传球");
  Push(text);
  Key(SDLK_BACKSPACE, true);
  Key(SDLK_RETURN, true);
  Key(SDLK_a, true);
  Frame();
  // Backspace and Return add control characters in the order they were pressed. The A key adds no
  // letter, since letters come from text events.
  EXPECT_EQ(input.InputString(), "传球\b\n");
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  Frame();
  EXPECT_FALSE(input.GetKey(KeyCode::A)) << "a key held when focus went would never come up";
}

TEST_F(FeederFixture, QuitClosesTheWindow) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(Frame());
  // The quit event was used up by the frame before, and the feeder doesn't remember it.
  EXPECT_TRUE(Frame());
}

TEST(InputFeeder, MapsTheKeysTheGameKnows) {
  // The pairs test both ends of the letter, digit and function key runs, with F13 just past the
  // last. Keypad Enter shares Return's code, and keys without a counterpart give None.
  const std::pair<SDL_Keycode, KeyCode> cases[] = {
      {SDLK_a, KeyCode::A},          {SDLK_z, KeyCode::Z},          {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},     {SDLK_F1, KeyCode::F1},        {SDLK_F12, KeyCode::F12},
      {SDLK_SPACE, KeyCode::Space},  {SDLK_KP_ENTER, KeyCode::Return}, {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RALT, KeyCode::RightAlt}, {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_F13, KeyCode::None},
      {SDLK_CAPSLOCK, KeyCode::None},
  };
  for (const auto& [sdl, key] : cases) EXPECT_EQ(InputFeeder::MapKey(sdl), key) << SDL_GetKeyName(sdl);
}

}  // namespace
}  // namespace soccer
