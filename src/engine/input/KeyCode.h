#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace soccer {

// Keys and mouse buttons by what they are, not by a platform's scan codes;
// the client maps its events onto these.
enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, Delete,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0,  // left button
  Mouse1,  // right button
  Mouse2,  // middle button
  Count,
};

constexpr size_t kKeyCodeCount = static_cast<size_t>(KeyCode::Count);

// The enumerator's own name ("LeftShift", "Alpha1", "Mouse0"); "" for Count
// and anything out of range.
std::string_view KeyCodeName(KeyCode key);
// The reverse, case-insensitive, for input scripts and settings files.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace soccer
