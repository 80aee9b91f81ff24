#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/input/KeyCode.h"

namespace soccer {

// The touch controls the layout editor arranges. Their order is the order
// of the stored layout text, so it may only ever grow at the end: a saved
// layout from before a control was added is then just short, and the new
// control keeps its authored place.
enum class HudControl : size_t { JoystickMove, Shoot, Shoot2, Tackle, Dribble, Skill1, Skill2, Sprint };
inline constexpr size_t kHudControlCount = 8;

// Names of one control's objects and what it drives in a match. The editor
// control, the in-match control and its rest marker are found by these
// names, so they are fixed here rather than in data.
struct HudControlInfo {
  std::string_view editorName;  // the control in the layout editor
  std::string_view gameName;    // the in-match control
  std::string_view markerName;  // its rest-position marker under the touch rig
  std::string_view buttonName;  // input button it holds in a match ("" for none)
  KeyCode key;                  // key it holds in a match (None for none)
  bool stick;                   // the movement joystick instead of a button
};

// The vocabulary of the gameplay input record: shots on "Fire1", the
// dribble touch on "Fire2", pass/tackle on LeftShift, skills on F and G, the
// sprint on C. The tackle marker carries the name the rest-marker table
// looks for ("抢球").
inline constexpr std::array<HudControlInfo, kHudControlCount> kHudControls{{
    {"JoystickMove", "JoystickMoveGame", "JoystickMoveRest", "", KeyCode::None, true},
    {"Shoot", "ShootGame", "ShootRest", "Fire1", KeyCode::None, false},
    {"Shoot2", "Shoot2Game", "Shoot2Rest", "Fire1", KeyCode::None, false},
    {"Tackle", "TackleGame", "抢球Rest", "", KeyCode::LeftShift, false},
    {"Dribble", "DribbleGame", "DribbleRest", "Fire2", KeyCode::None, false},
    {"Skill1", "Skill1Game", "Skill1Rest", "", KeyCode::F, false},
    {"Skill2", "Skill2Game", "Skill2Rest", "", KeyCode::G, false},
    {"Sprint", "SprintGame", "SprintRest", "", KeyCode::C, false},
}};

constexpr const HudControlInfo& InfoOf(HudControl control) { return kHudControls[static_cast<size_t>(control)]; }

}  // namespace soccer
