#pragma once

namespace soccer {

class World;

// Whether the World's play stands still: a game with nobody else in it
// (single player) is paused from its menu. The frame loops read it and step
// such frames with no time passing, so the fixed steps, the network ticks,
// the timers and everything that moves by the frame time stand still, while
// the UI still takes presses and is drawn. It holds no time of its own:
// resuming goes on from exactly where the pause began.
// world.Service<SimulationPause>().
class SimulationPause {
 public:
  explicit SimulationPause(World& /*world*/) {}

  void Set(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  // The frame time a loop steps with: none while paused.
  float FrameTime(float elapsed) const { return paused_ ? 0.0f : elapsed; }

 private:
  bool paused_ = false;
};

}  // namespace soccer
