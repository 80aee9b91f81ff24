#pragma once

#include <array>
#include <cstdint>

#include "engine/input/PadBindings.h"
#include "engine/math/Vector2.h"

union SDL_Event;
struct _SDL_GameController;

namespace soccer {

class InputService;
class Window;
class World;

// Game pads through SDL's game controller API, fed to the same names and
// keys as the keyboard and mouse, so the game reads one input whatever the
// device. Pads come and go while the game runs; the newest one plays.
//
// In play (the cursor locked) the left stick moves, the right stick turns
// the camera, and the buttons stand for the keys of the keyboard layout as
// kPadPlayBindings says (the table the options screen shows); Start opens
// the pause menu (Escape).
// In the menus (the cursor free) the left stick and the D-pad move the
// pointer, A presses what is under it, B goes back and Start closes the
// pause menu (both Escape).
class PadFeeder {
 public:
  PadFeeder() = default;
  ~PadFeeder();
  PadFeeder(const PadFeeder&) = delete;
  PadFeeder& operator=(const PadFeeder&) = delete;

  // Hot-plugging: takes the controller added and removed events.
  void Feed(const SDL_Event& event, World& world);
  // Once a frame, after the events: the pad's state into the World's input.
  // `window` (may be null) has its pointer moved with the virtual one.
  void Apply(World& world, Window* window, float pixelsPerPoint);

  bool Connected() const { return pad_ != nullptr; }

  // Stick travel, as a fraction of full, that counts as none.
  static constexpr float kDeadZone = 0.2f;
  // The camera turn of a full right stick, in "Mouse X/Y" units a frame.
  static constexpr float kLookSpeed = 1.5f;
  // The menu pointer's speed at full deflection, in screen heights a second.
  static constexpr float kPointerSpeed = 0.9f;

 private:
  // What the pad holds of each control, so it lets go only of its own: the
  // play bindings by their place in kPadPlayBindings, then the menus' own.
  static constexpr size_t kClick = kPadPlayBindings.size();
  static constexpr size_t kBack = kClick + 1;
  static constexpr size_t kMenuStart = kClick + 2;
  static constexpr size_t kControlCount = kClick + 3;

  bool EnsureSubsystem();
  void Open(int deviceIndex);
  void Close();
  void Set(InputService& input, size_t control, bool down);
  void ReleaseSticks(InputService& input);
  void ReleaseAll(InputService& input);

  bool triedSubsystem_ = false;
  bool subsystem_ = false;
  _SDL_GameController* pad_ = nullptr;
  int32_t padId_ = -1;  // the joystick instance id of pad_
  std::array<bool, kControlCount> held_{};
  bool sticksFed_ = false;
  Vector2 pointer_;
  bool pointerSet_ = false;
  uint32_t lastTicks_ = 0;
};

}  // namespace soccer
