#include "game/headless/ScriptedClicks.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

namespace {

// "A/B/C" matches an object named C under B under A (any depth above A).
bool NameMatches(const GameObject& object, std::string_view path) {
  const Transform* at = &object.transform();
  while (!path.empty()) {
    if (!at) return false;
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (at->gameObject().Name() != last) return false;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    at = at->Parent();
  }
  return true;
}

bool IsUnder(const GameObject& object, const GameObject& root) {
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

}  // namespace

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
  const UiSystem& ui = world.Service<UiSystem>();
  for (Selectable* s : world.FindObjectsOfType<Selectable>()) {
    GameObject& go = s->gameObject();
    if (!go.ActiveInHierarchy() || !s->IsInteractable() || !NameMatches(go, name)) continue;
    RectTransform* rect = go.GetComponent<RectTransform>();
    if (!rect) continue;
    // A player cannot press what another screen covers.
    const std::vector<UiRaycastHit> hits = ui.RaycastAll(rect->ScreenRect().Center());
    if (!hits.empty() && IsUnder(*hits.front().gameObject, go)) return s;
  }
  return nullptr;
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
  Selectable* target = Find(world, names_[next_]);
  if (!target) return;
  input.SetMousePosition(target->rectTransform().ScreenRect().Center());
  input.SetKey(KeyCode::Mouse0, true);
  releasePending_ = true;
  ++next_;
}

}  // namespace soccer
