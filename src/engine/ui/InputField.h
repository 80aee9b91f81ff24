#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace soccer {

class Text;

// What an input field accepts, character by character.
enum class ContentType {
  Standard,       // any printable character
  IntegerNumber,  // digits, a leading minus
  DecimalNumber,  // digits, a leading minus, one '.'
  Alphanumeric,   // ASCII letters and digits
};

// A single-line text entry. Clicking focuses it; typed text goes to the end
// of the text, each character checked against contentType and
// characterLimit (counted in characters, not bytes). Text set by code is
// filtered the same way, so the field never holds what it would refuse.
// Losing focus, or Return, ends the edit and raises onEndEdit.
class InputField : public Selectable {
 public:
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  // The label that shows the text, and the hint shown while it is empty.
  Text* textComponent() const { return textComponent_; }
  Graphic* placeholder() const { return placeholder_; }
  void SetTextComponent(Text* text);
  void SetPlaceholder(Graphic* placeholder);
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: no limit

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text) { Set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Set(text, false); }

  bool IsFocused() const;
  void ActivateInputField();
  void DeactivateInputField();
  // Typed text, UTF-8: '\b' deletes the last character, '\n' or '\r' ends
  // the edit; other control characters and malformed bytes are dropped.
  // Ignored while the field is not interactable.
  void ProcessTyped(std::string_view utf8);

  void OnPointerClick(const PointerEvent&) override { ActivateInputField(); }

 protected:
  void Awake() override;

 private:
  friend class UiSystem;
  bool Accepts(const std::string& current, char32_t c) const;
  bool Append(std::string& into, char32_t c) const;
  void Set(std::string_view text, bool notify);
  void Changed(bool notify);
  void EndEdit() { onEndEdit.Invoke(text_); }

  std::string text_;
  Text* textComponent_ = nullptr;
  Graphic* placeholder_ = nullptr;
};

}  // namespace soccer
