/*
 * Maps key codes to their names and back through one table in which a code's numeric value is its
 * index. Going from code to name is a direct lookup; going from name to code scans the table and
 * folds the case of ASCII letters only.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace soccer {

namespace {

constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2",
};
// The array's size comes from the enum, so a forgotten name would leave the last slot empty and
// stop the build here.
static_assert(kNames.back() == "Mouse2", "every KeyCode needs its name, in order");

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  // Count equals the table's size, so the bound below turns it away along with larger values.
  const size_t i = static_cast<size_t>(key);
  return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    const std::string_view n = kNames[i];
    // Equal lengths keep name[j] in range below; an empty name matches no entry.
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t j = 0; j < n.size() && same; ++j) same = Lower(n[j]) == Lower(name[j]);
    if (same) return static_cast<KeyCode>(i);
  }
  return std::nullopt;
}

}  // namespace soccer
