/*
 * Keeps a switch's value, its check mark and its group in step. Changes go through Set, which may
 * refuse to switch off, then updates the graphic, the group and the listeners in that order.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace soccer {

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

void Toggle::OnDestroy() {
  SetGroup(nullptr);
  Selectable::OnDestroy();
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group == group_) return;
  if (group_) group_->Unregister(*this);
  group_ = group;
  if (group_) {
    group_->Register(*this);
    if (isOn_) group_->NotifyToggleOn(*this, false);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  // A group that may not be left empty keeps its last toggle on.
  if (!on && group_ && !group_->allowSwitchOff && !group_->AnyOtherOn(*this)) return;
  // Must come before the group is told: the others may switch off only because AnyOtherOn already
  // finds this one on.
  isOn_ = on;
  ShowGraphic();
  if (on && group_) group_->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (graphic_) graphic_->SetEnabled(isOn_);
}

}  // namespace soccer
