/*
 * Drains SDL's event queue into the InputService and carries the cursor state back out to SDL.
 * Poll refreshes the point-to-pixel ratio, switches text input, passes events to the UI and to
 * Feed, then lets the pads act once on the result. Feed converts positions with that stored ratio,
 * so a direct call uses the ratio of the last Poll, or 1 before it. ApplyCursor runs separately
 * and remembers what it last applied.
 */
#include "client/InputFeeder.h"

#include <SDL.h>

#include "client/UiDrawer.h"
#include "client/Window.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Screen.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

namespace {

// SDL's finger ids are 64-bit and may be large; fingers only need telling apart.
int FingerId(SDL_FingerID id) { return static_cast<int>(static_cast<uint64_t>(id) & 0x7FFFFFFF); }

}  // namespace

// The three ranges rely on KeyCode listing its letters, digits and function keys in SDL's order:
// SDLK_c becomes A + 2. Both Enter keys map to Return, so the game cannot tell them apart.
KeyCode InputFeeder::MapKey(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

bool InputFeeder::Poll(World& world, Window* window, UiDrawer* ui) {
  if (window && window->IsOpen()) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window->Handle(), &w, &h);
    // A drawable 2560 wide in a window 1280 points wide gives 2. Zero width falls back to 1
    // instead of dividing by it.
    pixelsPerPoint_ = w > 0 ? static_cast<float>(window->DrawableWidth()) / static_cast<float>(w) : 1.0f;
  }
  // Typed text only while a field has the focus: SDL_TEXTINPUT otherwise
  // brings up on-screen keyboards and IME windows for nothing.
  const bool wantText = world.Service<UiSystem>().Focused() != nullptr;
  // SDL is called only when the focus state changes, not on each frame.
  if (wantText != textInput_) {
    wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    textInput_ = wantText;
  }
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (ui) ui->ProcessEvent(event);
    // Feed stands on the left of && so that it still runs after a close request; the other way
    // round, the remaining events would be taken off the queue and lost.
    open = Feed(event, world, window) && open;
  }
  // Comes after the queue is empty, so a pad added or removed this frame is already opened or
  // closed when its state is read.
  pads_.Apply(world, window, pixelsPerPoint_);
  return open;
}

bool InputFeeder::Feed(const SDL_Event& event, World& world, Window* window) {
  InputService& input = world.Service<InputService>();
  // With ratio 2 and a screen 1440 high, window point (100, 50) becomes (200, 1340).
  const float screenHeight = static_cast<float>(world.Service<Screen>().Height());
  // Window points, top-left origin, to engine pixels, bottom-left origin.
  auto toScreen = [&](float x, float y) { return Vector2{x * pixelsPerPoint_, screenHeight - y * pixelsPerPoint_}; };
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      // Keys held while the window loses focus would never be released.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Keycode sym = event.key.keysym.sym;
      // This press goes to the window and never reaches the game as a key. Without a window, F11
      // is handled as an ordinary key.
      if (down && sym == SDLK_F11 && !event.key.repeat && window) {
        window->SetFullscreen(!window->IsFullscreen());
        break;
      }
      // SDL_TEXTINPUT does not deliver Backspace or Enter, so they are added as characters here.
      // This stands before the repeat check so that holding Backspace goes on deleting.
      if (down && sym == SDLK_BACKSPACE) input.AddInputString("\b");
      if (down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) input.AddInputString("\n");
      // Auto-repeat must not reach SetKey: a held key is one press.
      if (event.key.repeat) break;
      if (const KeyCode key = MapKey(sym); key != KeyCode::None) input.SetKey(key, down);
      break;
    }
    case SDL_TEXTINPUT:
      input.AddInputString(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Touches also arrive as synthetic mouse events; the fingers are fed themselves.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      input.SetMousePosition(toScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      // Movement is scaled like the position, and its y is negated because SDL counts downwards.
      input.AddMouseMovement({static_cast<float>(event.motion.xrel) * pixelsPerPoint_,
                              -static_cast<float>(event.motion.yrel) * pixelsPerPoint_});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // The position is set before the button, so the press belongs to the place where it happened
      // even if no motion event came first.
      input.SetMousePosition(toScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      if (event.button.button == SDL_BUTTON_LEFT) input.SetKey(KeyCode::Mouse0, down);
      if (event.button.button == SDL_BUTTON_RIGHT) input.SetKey(KeyCode::Mouse1, down);
      if (event.button.button == SDL_BUTTON_MIDDLE) input.SetKey(KeyCode::Mouse2, down);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      pads_.Feed(event, world);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Fingers come normalised to the window (0 … 1, top-left origin).
      const Screen& screen = world.Service<Screen>();
      // A finger at (0.25, 0.25) on a 1920 by 1080 screen lands at (480, 810). The window ratio
      // plays no part, as the screen size is already in pixels.
      const Vector2 at{event.tfinger.x * static_cast<float>(screen.Width()),
                       (1.0f - event.tfinger.y) * static_cast<float>(screen.Height())};
      const int id = FingerId(event.tfinger.fingerId);
      if (event.type == SDL_FINGERDOWN) input.TouchDown(id, at);
      if (event.type == SDL_FINGERMOTION) input.TouchMove(id, at);
      if (event.type == SDL_FINGERUP) input.TouchUp(id, at);
      break;
    }
    default:
      break;
  }
  return true;
}

// Both remembered values start at -1, which matches no visibility state, so the first call sets
// the cursor's visibility. After that SDL is touched only on a change, and a cursor state set
// elsewhere through SDL stays until the game's own wish changes.
void InputFeeder::ApplyCursor(World& world, Window& window) {
  const InputService& input = world.Service<InputService>();
  const int mode = static_cast<int>(input.CursorLockState());
  if (mode != lockedMode_) {
    // Locked uses relative mode and Confined uses the window grab. Setting both each time clears
    // the one that the previous mode had turned on.
    SDL_SetRelativeMouseMode(input.CursorLockState() == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(window.Handle(), input.CursorLockState() == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    lockedMode_ = mode;
  }
  const int shown = input.CursorVisible() ? 1 : 0;
  if (shown != shownCursor_) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    shownCursor_ = shown;
  }
}

}  // namespace soccer
