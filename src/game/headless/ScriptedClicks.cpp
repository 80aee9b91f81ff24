#include "game/headless/ScriptedClicks.h"

#include <charconv>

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
  if (ec != std::errc() || end != entry.data() + entry.size() || !(seconds >= 0.0) || seconds > 3600.0)
    return std::nullopt;
  return seconds;
}

Selectable* ScriptedClicks::Find(World& world, std::string_view name) {
  return world.Service<UiSystem>().FindPressable(name);
}

void ScriptedClicks::Feed(World& world, InputService& input) {
  ++frames_;
  if (releasePending_) {
    input.SetKey(KeyCode::Mouse0, false);
    releasePending_ = false;
    readyFrame_ = frames_ + kSettleFrames;
    return;
  }
  if (next_ >= names_.size() || frames_ < readyFrame_ || world.time().time < resumeAt_) return;
  if (const std::optional<double> pause = PauseSeconds(names_[next_])) {
    resumeAt_ = world.time().time + *pause;
    ++next_;
    return;
  }
  if (names_[next_].starts_with('=')) {
    input.AddInputString(std::string_view(names_[next_]).substr(1));
    readyFrame_ = frames_ + kSettleFrames;
    ++next_;
    return;
  }
  Selectable* target = Find(world, names_[next_]);
  if (!target) return;
  input.SetMousePosition(target->rectTransform().ScreenRect().Center());
  input.SetKey(KeyCode::Mouse0, true);
  releasePending_ = true;
  ++next_;
}

}  // namespace soccer
