/*
 * Works through a list of entries, at most one per Feed call, turning each into a mouse press, a
 * key press, typed text or a wait. Everything is timed by a count of Feed calls, so Feed has to
 * run once in each frame of the run. A press is let go on the next call, and most steps then hold
 * back the next entry until the screen has settled.
 */
#include "game/headless/ScriptedClicks.h"

#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

ScriptedClicks::ScriptedClicks(std::vector<std::string> names) : names_(std::move(names)) {}

std::optional<double> ScriptedClicks::PauseSeconds(std::string_view entry) {
  if (entry.size() < 2 || entry.front() != '@') return std::nullopt;
  double seconds = 0.0;
  const auto [end, ec] = std::from_chars(entry.data() + 1, entry.data() + entry.size(), seconds);
  // The negated comparison also refuses NaN, which from_chars can read and which "seconds < 0.0"
  // would let through.
  if (ec != std::errc() || end != entry.data() + entry.size() || !(seconds >= 0.0) || seconds > 3600.0)
    return std::nullopt;
  return seconds;
}

std::optional<KeyCode> ScriptedClicks::PressedKey(std::string_view entry) {
  if (entry.size() < 2 || entry.front() != '!') return std::nullopt;
  const std::optional<KeyCode> key = ParseKeyCode(entry.substr(1));
  if (!key || *key == KeyCode::None) return std::nullopt;
  return key;
}

Selectable* ScriptedClicks::Find(World& world, std::string_view name) {
  return world.Service<UiSystem>().FindPressable(name);
}

void ScriptedClicks::Feed(World& world, InputService& input, double frameTime) {
  ++frames_;
  // Comes before everything else, so a press lasts exactly one frame. Pressed in frame 20, a key
  // is released in 21 and the next entry is taken in 41 at the earliest.
  if (releasePending_) {
    input.SetKey(pendingKey_, false);
    releasePending_ = false;
    readyFrame_ = frames_ + kSettleFrames;
    return;
  }
  if (next_ >= names_.size() || frames_ < readyFrame_ || frames_ < resumeFrame_) return;
  if (const std::optional<double> pause = PauseSeconds(names_[next_])) {
    // Rounds up to whole frames; the small subtraction keeps a quotient like 150.0000000001 at 150
    // instead of 151. frameTime must be above zero.
    resumeFrame_ = frames_ + static_cast<uint64_t>(std::ceil(*pause / frameTime - 1e-9));
    ++next_;
    return;
  }
  if (const std::optional<KeyCode> key = PressedKey(names_[next_])) {
    input.SetKey(*key, true);
    pendingKey_ = *key;
    releasePending_ = true;
    ++next_;
    return;
  }
  if (names_[next_].starts_with('=')) {
    input.AddInputString(std::string_view(names_[next_]).substr(1));
    readyFrame_ = frames_ + kSettleFrames;
    ++next_;
    return;
  }
  // "?Name" presses nothing: it waits for an object of that name to show.
  if (names_[next_].size() > 1 && names_[next_].front() == '?') {
    if (world.Find(std::string_view(names_[next_]).substr(1))) {
      readyFrame_ = frames_ + kSettleFrames;
      ++next_;
    }
    return;
  }
  Selectable* target = Find(world, names_[next_]);
  // The entry stays current and is looked up again next frame, with no time limit here.
  if (!target) return;
  input.SetMousePosition(target->rectTransform().ScreenRect().Center());
  input.SetKey(KeyCode::Mouse0, true);
  pendingKey_ = KeyCode::Mouse0;
  releasePending_ = true;
  ++next_;
}

}  // namespace soccer
