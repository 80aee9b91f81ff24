#pragma once

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace soccer {

class Text;

struct DropdownOption {
  std::string text;
  std::string sprite;
};

// A choice of one option by index; the caption text shows the chosen option.
// Clicking opens or closes the list; the client draws the open list and
// calls Choose with the option the player picked.
class Dropdown : public Selectable {
 public:
  UiEvent<int> onValueChanged;
  Text* captionText() const { return captionText_; }
  void SetCaptionText(Text* caption);

  const std::vector<DropdownOption>& Options() const { return options_; }
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<DropdownOption>& options);
  // Empties the list and resets the value to 0 without notifying.
  void ClearOptions();

  int Value() const { return value_; }
  // Clamped to the options; raises onValueChanged when the value changes.
  // With no options the value stays as it is.
  void SetValue(int index) { Set(index, true); }
  void SetValueWithoutNotify(int index) { Set(index, false); }
  // Writes the chosen option's text into the caption.
  void RefreshShownValue();

  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }
  // The player picked an option from the open list.
  void Choose(int index);

  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnDisable() override;

 private:
  void Set(int index, bool notify);

  Text* captionText_ = nullptr;
  std::vector<DropdownOption> options_;
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace soccer
