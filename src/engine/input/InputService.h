#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace soccer {

class World;

enum class CursorLockMode {
  None,      // free
  Locked,    // held at the centre and hidden while locked; the mouse only turns
  Confined,  // free but kept inside the window
};

// The input of one World, as the game reads it: axes and buttons by name,
// keys by code, the mouse, touches, the cursor, and where dynamic on-screen
// sticks rest. world.Service<InputService>().
//
// Whoever owns the devices (the client's window, a test, a headless input
// script, a bot harness) feeds raw states as they change, then calls
// BeginFrame() once before World::Step. BeginFrame latches a consistent
// picture for the whole frame, so "down" and "up" are each true for exactly
// one frame. A press that starts and ends between two frames still holds
// for one frame and releases in the next, so a quick tap is never lost.
//
// Names merge devices: a button is held while any key bound to it, its own
// fed state or an on-screen button holds it; an axis is the strongest
// (largest magnitude) of its fed value, its bound keys, the mouse and the
// on-screen sticks. On-screen controls (OnScreenButton, OnScreenStick,
// OnScreenLookPad on HUD elements) take the touches that begin on them and
// act in the same frame. Bound by default:
//   "Horizontal"  A/D, Left/Right arrows     "Jump"   Space
//   "Vertical"    S/W, Down/Up arrows         "Fire1"  Mouse0
//   "Mouse X", "Mouse Y"  mouse movement      "Fire2"  Mouse1
//                                             "Fire3"  Mouse2
//   "Submit" Return, "Cancel" Escape
// Any other name works once fed (SetButton, SetAxis) or bound.
class InputService {
 public:
  explicit InputService(World& world);
  InputService(const InputService&) = delete;
  InputService& operator=(const InputService&) = delete;

  // --- read by the game; all as latched by the last BeginFrame ---
  float GetAxis(std::string_view name) const;
  // This layer never smooths, so the raw value is the same one.
  float GetAxisRaw(std::string_view name) const { return GetAxis(name); }
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool AnyKeyDown() const;

  // Screen pixels, origin bottom-left, y up.
  const Vector2& MousePosition() const { return mousePosition_; }
  // Fingers on the screen in the order they came down.
  std::span<const Touch> Touches() const { return touches_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  std::optional<Touch> GetTouch(int index) const;
  // Text typed this frame (UTF-8; "\b" for backspace, "\n" for return).
  const std::string& InputString() const { return inputString_; }

  CursorLockMode CursorLockState() const { return cursorLockState_; }
  void SetCursorLockState(CursorLockMode mode);
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Where the dynamic stick named so (a TouchRestMarker's object name) rests,
  // in screen pixels; nothing when no active marker has that name.
  std::optional<Vector2> StickRestPosition(std::string_view name) const;
  // Moves every active marker of that name; false when there is none.
  bool SetStickRestPosition(std::string_view name, const Vector2& screenPosition);

  // --- fed by the device owner ---
  void SetKey(KeyCode key, bool down);
  void SetButton(std::string_view name, bool down);
  // Holds until set again (a stick's deflection). Non-finite values read as 0.
  void SetAxis(std::string_view name, float value);
  void SetMousePosition(const Vector2& screenPosition);
  // Mouse movement in pixels (y up), summed until the next BeginFrame; it
  // becomes "Mouse X" and "Mouse Y" times mouseAxisScale for one frame.
  void AddMouseMovement(const Vector2& pixels);
  void TouchDown(int fingerId, const Vector2& screenPosition);
  void TouchMove(int fingerId, const Vector2& screenPosition);
  void TouchUp(int fingerId, const Vector2& screenPosition);
  void TouchCancel(int fingerId);
  void AddInputString(std::string_view utf8);
  // Everything goes up and every finger is cancelled (the window lost focus).
  void ReleaseAll();
  void BeginFrame();

  // --- bindings ---
  void BindButton(std::string_view name, KeyCode key);
  void BindAxis(std::string_view name, KeyCode negative, KeyCode positive);

  // Mouse axes per pixel moved.
  float mouseAxisScale = 0.1f;

  // Bounds on what a feeder can make us hold.
  static constexpr size_t kMaxTouches = 10;
  static constexpr size_t kMaxNames = 256;
  static constexpr size_t kMaxNameLength = 64;
  static constexpr size_t kMaxInputString = 256;

 private:
  // One on/off control, fed at any time and latched once a frame.
  struct Level {
    bool raw = false;
    bool sawPress = false;  // went down since the last latch
    bool held = false;
    bool down = false;
    bool up = false;

    void Feed(bool on) {
      if (on && !raw) sawPress = true;
      raw = on;
    }
    void Latch(bool alsoHeld) {
      const bool now = raw || sawPress || alsoHeld;
      down = now && !held;
      up = held && !now;
      held = now;
      sawPress = false;
    }
  };
  struct Button {
    Level level;
    std::vector<KeyCode> keys;
    bool screen = false;  // held by an on-screen button this frame
  };
  struct Axis {
    float fed = 0.0f;
    float screen = 0.0f;  // from on-screen sticks this frame
    float value = 0.0f;  // latched, all sources merged
    std::vector<std::pair<KeyCode, KeyCode>> keys;
    int mouseAxis = -1;  // 0 x, 1 y
  };
  struct TouchFeed {
    int fingerId;
    Vector2 position;
    Vector2 reported;
    bool contact = true;
    bool began = false;  // Began has been reported
    bool canceled = false;
  };

  bool AcceptName(std::string_view name, size_t known) const;
  Button* ButtonNamed(std::string_view name);
  Axis* AxisNamed(std::string_view name);
  void LatchTouches();
  void UpdateOnScreenControls();
  const Level* FindButton(std::string_view name) const;
  const Level& Key(KeyCode key) const;
  TouchFeed* FindTouch(int fingerId);

  World& world_;
  std::array<Level, kKeyCodeCount> keys_{};
  std::array<bool, kKeyCodeCount> screenKeys_{};  // held by on-screen buttons this frame
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, Axis, std::less<>> axes_;

  Vector2 mousePosition_;
  Vector2 mousePositionFed_;
  Vector2 mouseMovementFed_;
  Vector2 mouseMovement_;
  Vector2 screenLook_;  // look-pad movement this frame, in pixels

  std::vector<TouchFeed> touchFeeds_;
  std::vector<Touch> touches_;
  std::string inputStringFed_;
  std::string inputString_;

  CursorLockMode cursorLockState_ = CursorLockMode::None;
  bool cursorVisible_ = true;
};

}  // namespace soccer
