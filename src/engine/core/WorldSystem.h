#pragma once

namespace soccer {

// A layer above the engine (physics, networking, the client) hooks into the
// World's step through this, so the engine never includes their headers.
// Each hook runs at its place in World::Step; see World.h for the order.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // After every component's FixedUpdate, once per fixed step (the physics step).
  virtual void FixedStep(float /*dt*/) {}
  // After the fixed steps, before Update (network receive, ticks, send).
  virtual void NetworkStep(float /*frameDt*/) {}
  // After Update and the due timers, before LateUpdate (network Render).
  virtual void RenderStep(float /*frameDt*/) {}
  // Last in the frame, after LateUpdate (drawing).
  virtual void DrawStep() {}
};

}  // namespace soccer
