#pragma once

#include "net/NetworkBehaviour.h"

namespace soccer {

class Ball;

// The ball's visual: rolls about the axis across its motion, as fast as it
// goes, after the frame's interpolation.
class BallGFX : public NetworkBehaviour {
 public:
  Ball* ball = nullptr;

 protected:
  void Render() override;
};

}  // namespace soccer
