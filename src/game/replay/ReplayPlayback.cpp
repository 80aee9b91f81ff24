/*
 * Keeps a playhead over a recording's frames. The constructor collects the goal times from the
 * event lines; after that Advance and the goal jumps move time_ through Seek, which clamps it to
 * the recording, and FrameIndex turns it into a frame. The replay must be non-null and its frames
 * in time order.
 */
#include "game/replay/ReplayPlayback.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace soccer {

ReplayPlayback::ReplayPlayback(std::shared_ptr<const Replay> replay) : replay_(std::move(replay)) {
  for (const Replay::Event& e : replay_->events) {
    const std::string_view line = replay_->LineOf(e);
    // With exceptions turned off, a line that is not JSON comes back as a discarded value, which
    // is_object() then skips.
    const nlohmann::json j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (j.is_object() && j.value("ev", std::string()) == "goal" && j.contains("t") && j["t"].is_number()) {
      const float t = j["t"].get<float>();
      if (std::isfinite(t)) goals_.push_back(t);
    }
  }
  std::sort(goals_.begin(), goals_.end());
  time_ = Start();
}

float ReplayPlayback::Start() const { return replay_->frames.empty() ? 0.0f : replay_->frames.front().time; }
float ReplayPlayback::End() const { return replay_->frames.empty() ? 0.0f : replay_->frames.back().time; }

void ReplayPlayback::Advance(float dt) {
  if (paused_ || !std::isfinite(dt) || dt <= 0.0f) return;
  Seek(time_ + dt * Speed());
  if (time_ >= End()) paused_ = true;  // the end holds still rather than looping
}

void ReplayPlayback::Seek(float time) {
  if (!std::isfinite(time)) return;
  time_ = std::clamp(time, Start(), End());
}

void ReplayPlayback::SetPaused(bool paused) {
  // Play at the end starts again from the beginning.
  if (!paused && time_ >= End()) time_ = Start();
  paused_ = paused;
}

void ReplayPlayback::Faster() { speedStep_ = std::min(speedStep_ + 1, kSpeeds.size() - 1); }
void ReplayPlayback::Slower() { speedStep_ = speedStep_ > 0 ? speedStep_ - 1 : 0; }

// For a goal at 30 the jump lands on 26; pressed again there, 26 > 26.01 fails and the search
// moves on to a later goal.
bool ReplayPlayback::NextGoal() {
  // A goal whose lead-in has already begun is the current one, not the next.
  for (const float g : goals_)
    if (g - kGoalLeadIn > time_ + 0.01f) {
      Seek(g - kGoalLeadIn);
      return true;
    }
  return false;
}

bool ReplayPlayback::PreviousGoal() {
  // For the same goal, at 27 the test 26 < 26.5 returns to 26, while at 26.3 it fails and an
  // earlier goal is taken.
  for (auto it = goals_.rbegin(); it != goals_.rend(); ++it)
    if (*it - kGoalLeadIn < time_ - 0.5f) {  // half a second in, the same button goes back past it
      Seek(*it - kGoalLeadIn);
      return true;
    }
  return false;
}

size_t ReplayPlayback::FrameIndex() const {
  const auto& frames = replay_->frames;
  if (frames.empty()) return 0;
  // Finds the first frame later than the playhead, so the one before it is wanted: for frames at
  // 0, 0.05 and 0.1, time 0.07 gives index 1.
  const auto it = std::upper_bound(frames.begin(), frames.end(), time_,
                                   [](float t, const Replay::Frame& f) { return t < f.time; });
  return it == frames.begin() ? 0 : static_cast<size_t>(it - frames.begin() - 1);
}

}  // namespace soccer
