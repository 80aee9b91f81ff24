/*
 * Tracks member toggles by pointer and switches the rest off when one turns on. The toggles do the
 * joining and leaving through SetGroup, and the group calls back into Toggle::Set.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace soccer {

void ToggleGroup::Register(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) { std::erase(toggles_, &t); }

void ToggleGroup::OnDestroy() {
  // Written directly, because SetGroup(nullptr) would call Unregister and erase from the list
  // being walked.
  for (Toggle* t : toggles_) t->group_ = nullptr;
  toggles_.clear();
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->IsOn(); });
}

bool ToggleGroup::AnyOtherOn(const Toggle& self) const {
  return std::any_of(toggles_.begin(), toggles_.end(), [&](const Toggle* t) { return t != &self && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (Toggle* t : toggles_)
    if (t->IsOn()) on.push_back(t);
  return on;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
  // A listener may regroup toggles; walk a copy.
  const std::vector<Toggle*> members = toggles_;
  for (Toggle* t : members)
    if (t != &on && t->IsOn()) t->Set(false, notify);
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allowed = allowSwitchOff;
  // Without this the last toggle on would refuse to go off. The group's own setting is put back
  // after the loop, so listeners run while switching off is allowed.
  allowSwitchOff = true;
  const std::vector<Toggle*> members = toggles_;
  for (Toggle* t : members) t->Set(false, notify);
  allowSwitchOff = allowed;
}

}  // namespace soccer
