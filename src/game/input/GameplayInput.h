#pragma once

#include "engine/math/Vector2.h"

namespace soccer {

// One footballer's controls between two simulation ticks, gathered frame by
// frame by PlayerInput (or written by a bot) and copied whole by the tick.
// "Held" flags are true for a frame in which the control is down, "released"
// flags for the frame in which it goes up; both are OR-ed in every frame,
// so a press seen in any frame between two ticks reaches the next tick once.
struct GameplayInput {
  Vector2 LookRotationDelta;  // degrees this frame: x pitch, y yaw
  Vector2 LookRotation;       // accumulated camera pitch (-10 … 20) and yaw
  Vector2 MoveDirection;      // unit length or zero
  bool SpaceHold = false;     // "Jump" held: lob, lift, header
  bool CTRLPress = false;     // C released: sprint
  bool RightClick = false;    // "Fire2" held: charge a dribble touch
  bool RightClickUp = false;  // "Fire2" released
  bool LeftClick = false;     // "Fire1" held: charge a shot
  bool LeftClickUp = false;   // "Fire1" released
  bool QHold = false;         // Q held: left modifier
  bool EHold = false;         // E held: right modifier
  bool XHold = false;         // X held: driven / slide / back modifier
  bool Shift = false;         // LeftShift released: pass or tackle, keeper dive
  bool RPress = false;        // R released: keeper back to goal
  bool FPress = false;        // F released: first skill
  bool GPress = false;        // G released: second skill
  bool A1 = false;            // 1 released: quick chat
  bool A2 = false;            // 2 released
  bool A3 = false;            // 3 released

  // Clears the one-shot part: the move wish and every flag. The look angles stay.
  void ClearPresses() {
    const Vector2 look = LookRotation;
    const Vector2 lookDelta = LookRotationDelta;
    *this = GameplayInput{};
    LookRotation = look;
    LookRotationDelta = lookDelta;
  }
};

}  // namespace soccer
