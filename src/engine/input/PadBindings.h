#pragma once

#include <array>
#include <string_view>

#include "engine/input/KeyCode.h"

namespace soccer {

// A game pad's buttons, by their place on a standard pad (A at the bottom).
enum class PadButton {
  A, B, X, Y, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger,
  DpadLeft, DpadRight, DpadUp, DpadDown, Start,
};

// What one pad button stands for in play: the keyboard key or the named
// input button it presses, and what that does, as the player is told it.
struct PadBinding {
  PadButton button;
  std::string_view buttonLabel;  // as printed on the pad
  std::string_view action;
  KeyCode key;                    // KeyCode::None when `inputButton` is fed instead
  std::string_view inputButton;   // an InputService button ("Fire1"), or empty
};

// The one table of the pad in play: the pad feeder presses what it says and
// the options screen shows it, so the two never disagree.
inline constexpr std::array<PadBinding, 13> kPadPlayBindings{{
    {PadButton::A, "A", "传球 / 抢球 / 扑救", KeyCode::LeftShift, {}},
    {PadButton::B, "B", "射门 (按住蓄力)", KeyCode::None, "Fire1"},
    {PadButton::X, "X", "盘带", KeyCode::None, "Fire2"},
    {PadButton::Y, "Y", "挑射 / 头球", KeyCode::None, "Jump"},
    {PadButton::LeftTrigger, "LT", "低射 / 铲球", KeyCode::X, {}},
    {PadButton::LeftShoulder, "LB", "左弧线", KeyCode::Q, {}},
    {PadButton::RightShoulder, "RB", "右弧线", KeyCode::E, {}},
    {PadButton::RightTrigger, "RT", "冲刺", KeyCode::C, {}},
    {PadButton::DpadLeft, "十字键左", "技能1", KeyCode::F, {}},
    {PadButton::DpadRight, "十字键右", "技能2", KeyCode::G, {}},
    {PadButton::DpadUp, "十字键上", "门将回位", KeyCode::R, {}},
    {PadButton::DpadDown, "十字键下", "快捷聊天", KeyCode::Alpha1, {}},
    {PadButton::Start, "Start", "暂停菜单", KeyCode::Escape, {}},
}};

// The sticks, told beside the buttons.
inline constexpr std::string_view kPadMoveLabel = "左摇杆: 移动    右摇杆: 视角";
// In the menus the pad drives a pointer.
inline constexpr std::string_view kPadMenuLabel = "菜单中: 左摇杆 / 十字键 移动光标, A 确定, B 返回";

}  // namespace soccer
