#pragma once

#include <string_view>

namespace soccer {

class Player;
struct GameplayInput;

// The keeper's side of a footballer, run where the footballer is simulated:
// the stance taken by the holder of a goalkeeper slot who does not have the
// ball, the dive with its catch or near-save window, the deflection, the
// credit for a save, the pause it puts on the own goal's check, and the
// return to the own goal that every footballer has.
class Goalkeeping {
 public:
  // A dive is a catch when the ball is already within reach; otherwise the
  // ball may still be deflected while it comes within reach for this long.
  static constexpr float kNearSaveWindow = 0.3f;
  static constexpr float kDiveCooldown = 2.0f;
  static constexpr float kReturnCooldown = 30.0f;
  static constexpr float kReturnScatter = 3.0f;  // either way along the goal line
  static constexpr float kSaveGoalPause = 0.5f;  // seconds the own goal gives nothing after a save
  // The catch is asked for again this long after the dive, for a ball that arrives a little late.
  static constexpr float kCatchRepeats[] = {0.2f, 0.5f, 0.7f};

  // Each tick from input processing: stance, dive and return to goal.
  static void HandleGK(Player& p, const GameplayInput& input);
  // Each physics step on the footballer's authority peer: the near save.
  static void GKUpdate(Player& p);
  static void GKSAVEREQUEST(Player& p);
  static void GKSAVENOTIF(Player& p, bool near);
  static void GKSTOPTIMER(Player& p);

  // The dive animation for a ball at `side` = n.z·L.x − n.x·L.z (n the
  // direction to the ball, L the keeper's look; positive for a ball on the
  // keeper's left) above or not above the high line; empty when side is
  // exactly on the ±0.3 border, where neither the animation nor the velocity
  // change.
  static std::string_view DiveAnimation(float side, bool high);
  static constexpr float kHighBall = 2.0f;

 private:
  static void Dive(Player& p);
  static void ReturnToGoal(Player& p);
};

}  // namespace soccer
