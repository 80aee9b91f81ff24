#pragma once

namespace soccer {

class Player;

// The ball-related part of the head-up display, worked out each frame for
// the human footballer of this peer: the ball marker, the move and ball
// direction indicators on the pitch, the shot crosshair with its curl
// arrow, the field player's or the keeper's controls, the pass/tackle
// label, the charge bar, the return-to-goal label and the stamina bar.
// The objects themselves are built with the match HUD and reached through
// the match controller.
class PlayerHud {
 public:
  static constexpr float kBallIndicatorRange = 20.0f;  // the ball arrow is longest at the ball, normal from here on

  static void BallPossesionLateUpdate(Player& p);
};

}  // namespace soccer
