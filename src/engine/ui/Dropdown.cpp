/*
 * Keeps a list of options, the index of the chosen one and an open flag, and copies the chosen
 * text into the caption after each change to them. Both setters go through Set, which clamps,
 * compares and optionally notifies.
 */
#include "engine/ui/Dropdown.h"

#include "engine/math/Mathf.h"
#include "engine/ui/Text.h"

namespace soccer {

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options_.push_back(DropdownOption{t, {}});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::Set(int index, bool notify) {
  if (options_.empty()) return;
  // With three options an index of 7 becomes 2 and -1 becomes 0. The empty case has returned
  // already, so the upper bound is at least 0.
  const int next = Mathf::Clamp(index, 0, static_cast<int>(options_.size()) - 1);
  if (next == value_) return;
  value_ = next;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetCaptionText(Text* caption) {
  captionText_ = caption;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (!captionText_) return;
  // With no options, value 0 is out of range and the caption is blanked.
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options_.size());
  captionText_->text = valid ? options_[static_cast<size_t>(value_)].text : std::string();
}

void Dropdown::Show() {
  if (IsInteractable()) expanded_ = true;
}

void Dropdown::Choose(int index) {
  if (!IsInteractable()) return;
  // Closed before the value changes, so onValueChanged listeners already see IsExpanded() as
  // false.
  Hide();
  SetValue(index);
}

void Dropdown::OnPointerClick(const PointerEvent&) {
  if (expanded_)
    Hide();
  else
    Show();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

}  // namespace soccer
