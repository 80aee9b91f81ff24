#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace soccer {

class Toggle;

// At most one of its toggles is on: turning one on turns the others off
// (with the same notify choice as the one that turned on). Unless
// allowSwitchOff, the last toggle on cannot be switched off.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The toggle that is on, if any (a toggle that joins while on turns the
  // others off, so there is never more than one).
  std::vector<Toggle*> ActiveToggles() const;
  const std::vector<Toggle*>& Toggles() const { return toggles_; }
  void SetAllTogglesOff(bool notify = true);

 protected:
  void OnDestroy() override;

 private:
  friend class Toggle;
  void Register(Toggle& t);
  void Unregister(Toggle& t);
  bool AnyOtherOn(const Toggle& t) const;
  void NotifyToggleOn(Toggle& on, bool notify);

  std::vector<Toggle*> toggles_;
};

}  // namespace soccer
