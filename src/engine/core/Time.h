#pragma once

#include <cstdint>

namespace soccer {

// The World's clocks, read by game code. All in seconds.
struct Time {
  double time = 0.0;             // start of the current frame
  float deltaTime = 0.0f;        // this frame's length (the fixed step inside FixedUpdate)
  float frameDeltaTime = 0.0f;   // this frame's length, even inside FixedUpdate
  float fixedDeltaTime = 1.0f / 60.0f;
  double fixedTime = 0.0;        // simulated physics time
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

}  // namespace soccer
