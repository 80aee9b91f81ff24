#pragma once

#include "game/ball/Ball.h"

namespace soccer {

// Stages a moment on a ball (a grace still running or run out, a last
// possessor already seen) without playing the match up to it. The game
// changes these only through the ball's intents.
struct BallTestAccess {
  static float& IFramesPossess(Ball& ball) { return ball.iFramesPossess_; }
  static float& IFramesShoot(Ball& ball) { return ball.iFramesShoot_; }
  static float& IframesVolley(Ball& ball) { return ball.iframesVolley_; }
  static Player*& lastPossesedByClientSide(Ball& ball) { return ball.lastPossesedByClientSide_; }
};

}  // namespace soccer
