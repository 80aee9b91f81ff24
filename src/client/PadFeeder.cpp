/*
 * Reads one game pad and feeds it to the InputService as keys, buttons and axes. Feed opens and
 * closes the pad on device events, while Apply polls its state and chooses by cursor lock: locked
 * means play bindings and sticks, otherwise a pointer with click and escape. Presses go through
 * Set, which uses held_ to send changes alone, and switching between the two modes releases what
 * the other mode held.
 */
#include "client/PadFeeder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/Window.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Screen.h"

namespace soccer {

namespace {

// A stick's two axes with a round dead zone, rescaled so that just past it
// reads as a small deflection, not a jump to 0.2.
Vector2 Stick(SDL_GameController* pad, SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
  const Vector2 raw{static_cast<float>(SDL_GameControllerGetAxis(pad, x)) / 32767.0f,
                    -static_cast<float>(SDL_GameControllerGetAxis(pad, y)) / 32767.0f};  // SDL's y points down
  // A diagonal can measure more than 1, so the length is capped before rescaling.
  const float m = std::min(raw.Magnitude(), 1.0f);
  if (m <= PadFeeder::kDeadZone) return {};
  const float scaled = (m - PadFeeder::kDeadZone) / (1.0f - PadFeeder::kDeadZone);
  // Changes the length and keeps the direction. With a dead zone of 0.2, a push of 0.6 becomes
  // (0.6 - 0.2) / 0.8 = 0.5.
  return raw * (scaled / raw.Magnitude());
}

bool Button(SDL_GameController* pad, SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; }

// These must stay the same names that Apply feeds, or ReleaseSticks would leave an axis at its
// last deflection.
constexpr const char* kStickAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
bool Trigger(SDL_GameController* pad, SDL_GameControllerAxis a) {
  return SDL_GameControllerGetAxis(pad, a) > 16384;  // half way down
}

// A button or trigger of the binding table, as SDL reads it.
bool Held(SDL_GameController* pad, PadButton b) {
  switch (b) {
    case PadButton::A: return Button(pad, SDL_CONTROLLER_BUTTON_A);
    case PadButton::B: return Button(pad, SDL_CONTROLLER_BUTTON_B);
    case PadButton::X: return Button(pad, SDL_CONTROLLER_BUTTON_X);
    case PadButton::Y: return Button(pad, SDL_CONTROLLER_BUTTON_Y);
    case PadButton::LeftShoulder: return Button(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    case PadButton::RightShoulder: return Button(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    case PadButton::LeftTrigger: return Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    case PadButton::RightTrigger: return Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    case PadButton::DpadLeft: return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    case PadButton::DpadRight: return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    case PadButton::DpadUp: return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    case PadButton::DpadDown: return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    case PadButton::Start: return Button(pad, SDL_CONTROLLER_BUTTON_START);
  }
  return false;
}

}  // namespace

// The pad is closed while its subsystem is still up, and the subsystem is quit only if its start
// succeeded.
PadFeeder::~PadFeeder() {
  Close();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool PadFeeder::EnsureSubsystem() {
  // Once: pads already plugged in arrive as added events when it is up. A
  // machine without it plays on with keyboard, mouse and touch.
  if (!triedSubsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Set on failure as well, so a failed start is not tried again each frame.
  triedSubsystem_ = true;
  return subsystem_;
}

void PadFeeder::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  // The old pad is closed only once the new one has opened, so a failed open keeps the current pad
  // playing. held_ is left as it is, and the next Apply compares it with the new pad.
  Close();
  pad_ = pad;
  // Added events carry a device index but removed events carry an instance id, so the id is kept
  // for Feed to compare.
  padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

void PadFeeder::Close() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  padId_ = -1;
}

void PadFeeder::Feed(const SDL_Event& event, World& world) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    Open(event.cdevice.which);  // the newest pad plays
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && event.cdevice.which == padId_) {
    // Release comes before the pad goes: with no pad Apply returns early, and keys still held
    // would stay down.
    ReleaseAll(world.Service<InputService>());
    Close();
  }
}

// If the keyboard holds Escape while the pad's B is up, held_ is already false and nothing is
// sent, so Escape stays down.
void PadFeeder::Set(InputService& input, size_t control, bool down) {
  if (control >= kControlCount || held_[control] == down) return;  // only changes: the keyboard's own presses stay its own
  held_[control] = down;
  if (control == kClick) {
    input.SetKey(KeyCode::Mouse0, down);
  } else if (control == kBack || control == kMenuStart) {
    input.SetKey(KeyCode::Escape, down);
  } else {
    // A binding without a key drives a named input button instead.
    const PadBinding& b = kPadPlayBindings[control];
    if (b.key != KeyCode::None)
      input.SetKey(b.key, down);
    else
      input.SetButton(b.inputButton, down);
  }
}

// Zeroes the axes once after the sticks have fed them, then leaves them alone so that other
// sources can use them.
void PadFeeder::ReleaseSticks(InputService& input) {
  if (!sticksFed_) return;
  for (const char* axis : kStickAxes) input.SetAxis(axis, 0.0f);
  sticksFed_ = false;
}

void PadFeeder::ReleaseAll(InputService& input) {
  for (size_t c = 0; c < kControlCount; ++c) Set(input, c, false);
  ReleaseSticks(input);
}

void PadFeeder::Apply(World& world, Window* window, float pixelsPerPoint) {
  EnsureSubsystem();
  const uint32_t ticks = SDL_GetTicks();
  // The first call gives 0, and a stall counts as at most 0.1 s so the pointer does not leap
  // across the screen.
  const float dt = lastTicks_ == 0 ? 0.0f : std::min(static_cast<float>(ticks - lastTicks_) / 1000.0f, 0.1f);
  // Updated even without a pad, so one plugged in later does not start with a long step.
  lastTicks_ = ticks;
  if (!pad_) return;
  InputService& input = world.Service<InputService>();
  SDL_GameController* pad = pad_;
  const Vector2 left = Stick(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);

  if (input.CursorLockState() == CursorLockMode::Locked) {
    pointerSet_ = false;
    // The menu controls are let go before the play bindings are read, so a click held while the
    // cursor locks does not carry over into play.
    Set(input, kClick, false);
    Set(input, kBack, false);
    Set(input, kMenuStart, false);
    const Vector2 right = Stick(pad, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
    input.SetAxis("Horizontal", left.x);
    input.SetAxis("Vertical", left.y);
    input.SetAxis("Mouse X", right.x * kLookSpeed);
    input.SetAxis("Mouse Y", right.y * kLookSpeed);
    sticksFed_ = true;
    for (size_t c = 0; c < kPadPlayBindings.size(); ++c) Set(input, c, Held(pad, kPadPlayBindings[c].button));
    return;
  }

  // The menus: a pointer of the pad's own, and nothing of play held.
  for (size_t c = 0; c < kPadPlayBindings.size(); ++c) Set(input, c, false);
  ReleaseSticks(input);
  Vector2 push = left;
  // The D-pad adds to the stick: both fully right push 2, twice the speed, while opposite
  // directions cancel.
  push.x += (Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) -
            (Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
  push.y += (Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.0f : 0.0f) -
            (Button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f);
  if (push.SqrMagnitude() > 0.0f) {
    const Screen& screen = world.Service<Screen>();
    const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    // A new push starts where the mouse is. During the push pointer_ keeps its fractions, which
    // the whole-number warp would otherwise lose and so stall slow movement.
    if (!pointerSet_) pointer_ = input.MousePosition();
    pointerSet_ = true;
    // Scaling by screen height makes a push cross the same share of the screen per second at any
    // resolution.
    pointer_ = pointer_ + push * (kPointerSpeed * h * dt);
    // The inner max keeps the upper bound from falling below 0 on an empty screen, which
    // std::clamp does not allow.
    pointer_ = {std::clamp(pointer_.x, 0.0f, std::max(w - 1.0f, 0.0f)), std::clamp(pointer_.y, 0.0f, std::max(h - 1.0f, 0.0f))};
    input.SetMousePosition(pointer_);
    // The drawn cursor follows; its motion event brings the same place back.
    if (window && window->IsOpen() && pixelsPerPoint > 0.0f)
      SDL_WarpMouseInWindow(window->Handle(), static_cast<int>(pointer_.x / pixelsPerPoint),
                            static_cast<int>((h - pointer_.y) / pixelsPerPoint));
  } else {
    pointerSet_ = false;  // the mouse may move it meanwhile
  }
  // Sent after the move, so the click lands at the pointer's new place.
  Set(input, kClick, Button(pad, SDL_CONTROLLER_BUTTON_A));
  Set(input, kBack, Button(pad, SDL_CONTROLLER_BUTTON_B));
  Set(input, kMenuStart, Button(pad, SDL_CONTROLLER_BUTTON_START));
}

}  // namespace soccer
