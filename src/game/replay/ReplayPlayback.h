#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "game/replay/Replay.h"

namespace soccer {

// Where a viewer is in a recorded match and how fast it goes: the playhead
// on the frames' clock, pause, the speed steps, and the goals to jump to
// (read from the recorded goal events). Knows nothing of drawing, so the
// viewer's rules can be checked without a window.
class ReplayPlayback {
 public:
  static constexpr std::array<float, 5> kSpeeds = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
  // A jump to a goal starts this long before the ball went in, to see the move.
  static constexpr float kGoalLeadIn = 4.0f;

  explicit ReplayPlayback(std::shared_ptr<const Replay> replay);

  const Replay& Recording() const { return *replay_; }
  float Start() const;
  float End() const;
  float Time() const { return time_; }
  bool Paused() const { return paused_; }
  float Speed() const { return kSpeeds[speedStep_]; }
  const std::vector<float>& GoalTimes() const { return goals_; }

  // Moves the playhead by dt seconds of real time at the speed; stops (paused) at the end.
  void Advance(float dt);
  void Seek(float time);
  void SetPaused(bool paused);
  void TogglePaused() { SetPaused(!paused_); }
  void Faster();
  void Slower();
  // The next goal after the playhead (less the lead-in), or the previous one;
  // false when there is none that way.
  bool NextGoal();
  bool PreviousGoal();
  // The last frame at or before the playhead (0 for an empty recording).
  size_t FrameIndex() const;

 private:
  std::shared_ptr<const Replay> replay_;
  std::vector<float> goals_;
  float time_ = 0.0f;
  bool paused_ = false;
  size_t speedStep_ = 2;
};

}  // namespace soccer
