#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace soccer {

class InputService;
class Selectable;
class World;

// `--click NAME` of a headless run: presses the named buttons and toggles in
// turn with the mouse, through the input service, so each press takes the
// path a player's does (the frame's UI pass, inside the World). A name is an
// object's name, or the end of its path ("Panel/OK"). A press waits until its
// target is shown, interactable and the topmost thing under its centre, and
// for the screen to settle after the scene starts and after the last press.
// An entry "@S" presses nothing and waits S simulated seconds (an advert
// that has to load before a second press shows it); an entry "=TEXT" types
// TEXT on the keyboard, into the field a press has focused; an entry "!KEY"
// presses and releases that key (a KeyCode name: "!Escape"). Pauses count
// the run's frames, not the World's clock, so they run on while the game is
// paused.
class ScriptedClicks {
 public:
  // Frames a press waits after the start and after the previous press, so the
  // screen it lands on has been built and laid out.
  static constexpr uint64_t kSettleFrames = 20;

  explicit ScriptedClicks(std::vector<std::string> names);

  // The seconds of a pause entry ("@2.5"); nothing for a name or a bad number.
  static std::optional<double> PauseSeconds(std::string_view entry);
  // The key of a key entry ("!Escape"); nothing for anything else.
  static std::optional<KeyCode> PressedKey(std::string_view entry);

  // Feeds this frame's mouse and keys, before the input service latches
  // them. `frameTime` is how long a frame of the run is.
  void Feed(World& world, InputService& input, double frameTime);

  // The screen changed under the presses (back at the menu after a match):
  // the next press waits for it to settle, as after a scene start.
  void Settle() { readyFrame_ = std::max(readyFrame_, frames_ + kSettleFrames); }

  bool Done() const { return next_ >= names_.size() && !releasePending_; }
  // The name still waited for; empty when every press has been made.
  std::string Waiting() const { return next_ < names_.size() ? names_[next_] : std::string(); }

  // The first shown, interactable selectable with this name (or path end) that
  // nothing covers at its centre; null when there is none.
  static Selectable* Find(World& world, std::string_view name);

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
  uint64_t frames_ = 0;
  uint64_t readyFrame_ = kSettleFrames;
  bool releasePending_ = false;
  KeyCode pendingKey_ = KeyCode::Mouse0;  // what the pending release lets go of
  uint64_t resumeFrame_ = 0;  // the end of a pause, in frames of the run
};

}  // namespace soccer
