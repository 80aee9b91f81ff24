#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace soccer {

class ToggleGroup;

// An on/off switch. Clicking flips it. Its graphic (the check mark) is
// enabled exactly while it is on, so the client draws it only then.
class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;

  Graphic* graphic() const { return graphic_; }
  void SetGraphic(Graphic* g);

  bool IsOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on) { Set(on, true); }
  // For code that restores a saved state and must not run the listeners.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  ToggleGroup* group() const { return group_; }
  // In a group, turning this on turns the others off (see ToggleGroup).
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(const PointerEvent&) override { SetIsOn(!isOn_); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  Graphic* graphic_ = nullptr;
  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
};

}  // namespace soccer
