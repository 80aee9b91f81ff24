/*
 * Filters text into the field one code point at a time, whether it is typed or set by code,
 * through the same Append check. Changed then brings the label and the placeholder into line and
 * raises onValueChanged if asked. Focus is held by the UiSystem, so activating, deactivating and
 * Return act through it.
 */
#include "engine/ui/InputField.h"

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/core/Utf8.h"

namespace soccer {

namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void InputField::Awake() {
  Selectable::Awake();
  Changed(false);
}

bool InputField::Accepts(const std::string& current, char32_t c) const {
  switch (contentType) {
    case ContentType::Standard:
      return c >= 0x20 && c != 0x7F;
    case ContentType::IntegerNumber:
      // `current` is the text accepted so far, so a minus passes only in first place: "1-2" is
      // filtered to "12".
      return IsDigit(c) || (c == '-' && current.empty());
    case ContentType::DecimalNumber:
      return IsDigit(c) || (c == '-' && current.empty()) ||
             (c == '.' && current.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      return IsDigit(c) || IsAsciiLetter(c);
  }
  return false;
}

bool InputField::Append(std::string& into, char32_t c) const {
  if (!Accepts(into, c)) return false;
  // A limit of zero or less means none. Characters over the limit are dropped and do not replace
  // earlier ones.
  if (characterLimit > 0 && Utf8::Length(into) >= static_cast<size_t>(characterLimit)) return false;
  Utf8::Append(into, c);
  return true;
}

void InputField::Set(std::string_view text, bool notify) {
  std::string filtered;
  for (size_t pos = 0; pos < text.size();)
    if (const std::optional<char32_t> c = Utf8::Next(text, pos)) Append(filtered, *c);
  // Compared after filtering, so text that differs only in refused characters neither changes the
  // field nor notifies.
  if (filtered == text_) return;
  text_ = std::move(filtered);
  Changed(notify);
}

void InputField::SetTextComponent(Text* text) {
  textComponent_ = text;
  Changed(false);
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  Changed(false);
}

void InputField::Changed(bool notify) {
  if (textComponent_) textComponent_->text = text_;
  // The hint is enabled exactly while the text is empty.
  if (placeholder_) placeholder_->SetEnabled(text_.empty());
  if (notify) onValueChanged.Invoke(text_);
}

bool InputField::IsFocused() const {
  const UiSystem* system = world().FindService<UiSystem>();
  return system && system->Focused() == this;
}

void InputField::ActivateInputField() {
  if (IsInteractable()) ui().Focus(this);
}

void InputField::DeactivateInputField() {
  if (IsFocused()) ui().Focus(nullptr);
}

void InputField::ProcessTyped(std::string_view utf8) {
  if (!IsInteractable()) return;
  bool changed = false;
  for (size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> c = Utf8::Next(utf8, pos);
    if (!c) continue;
    if (*c == '\b') {
      if (!text_.empty()) {
        Utf8::PopBack(text_);
        changed = true;
      }
    } else if (*c == '\n' || *c == '\r') {
      // Reports pending edits first, so that onValueChanged comes before onEndEdit. Whatever
      // follows the line break in this input is dropped.
      if (changed) Changed(true);
      changed = false;
      if (IsFocused())
        ui().Focus(nullptr);  // ends the edit
      else
        EndEdit();
      return;
    } else {
      // Append stands first because `||` would skip it once `changed` is true, losing each
      // character after the first.
      changed = Append(text_, *c) || changed;
    }
  }
  // One notification covers the whole batch of typed characters.
  if (changed) Changed(true);
}

}  // namespace soccer
