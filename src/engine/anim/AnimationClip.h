#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

// A timed call placed in a clip: the animator calls `function` on the
// components of its object when playback crosses `time` (seconds).
struct ClipEvent {
  float time = 0.0f;
  std::string function;
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;
};

// Keyed local motion of one bone. Rotations are relative to the bone's rest
// rotation, positions are offsets from its rest position, so one clip fits
// any rig with the same bone names.
struct BoneTrack {
  struct RotationKey {
    float time;
    Quaternion value;
  };
  struct PositionKey {
    float time;
    Vector3 value;
  };
  int bone = -1;  // index into the controller's bone list
  std::vector<RotationKey> rotations;
  std::vector<PositionKey> positions;
};

// Immutable motion data: keyed bones, events and root motion, shared by
// every animator that plays it.
class AnimationClip {
 public:
  struct VelocityKey {
    float time;
    Vector3 value;
  };

  std::string name;
  float length = 1.0f;  // seconds, > 0
  bool loop = false;
  std::vector<BoneTrack> tracks;             // at most one per bone
  std::vector<ClipEvent> events;    // ascending time
  std::vector<VelocityKey> rootVelocity;     // model-local m/s; empty = no root motion

  // Clip time of an unwrapped playback time: wrapped when looping, clamped otherwise.
  float LocalTime(float playbackTime) const;

  // Samples at a clip time in [0, length]. Keys are joined by a smooth
  // (Catmull-Rom) curve; a looping clip joins its last key back to its first.
  Quaternion SampleRotation(const BoneTrack& track, float clipTime) const;
  Vector3 SamplePosition(const BoneTrack& track, float clipTime) const;

  // Root displacement in model space between two unwrapped playback times.
  Vector3 RootDisplacement(float fromTime, float toTime) const;
  Vector3 RootVelocityAt(float clipTime) const;

  const BoneTrack* FindTrack(int bone) const;

  // Calls fn(event) for every event whose time is crossed going from
  // playback time `from` (included) to `to` (excluded), once per loop
  // crossed, so a long frame never skips an event.
  template <class Fn>
  void ForEachCrossedEvent(float from, float to, Fn&& fn) const;

 private:
  Vector3 RootIntegral(float clipTime) const;  // ∫ velocity from 0 to clipTime
};

template <class Fn>
void AnimationClip::ForEachCrossedEvent(float from, float to, Fn&& fn) const {
  if (events.empty() || !(to > from)) return;
  if (!loop) {
    if (from >= length) return;
    // The very end counts as crossed once the clip reaches it.
    const bool reachesEnd = to >= length;
    for (const ClipEvent& e : events)
      if (e.time >= from && (e.time < to || reachesEnd)) fn(e);
    return;
  }
  // A frame longer than many loops (a stall) must not flood the handlers.
  constexpr int kMaxLoopsPerFrame = 16;
  const int first = static_cast<int>(std::floor(from / length));
  const int last = std::min(static_cast<int>(std::floor(to / length)), first + kMaxLoopsPerFrame);
  for (int k = first; k <= last; ++k) {
    const float base = static_cast<float>(k) * length;
    for (const ClipEvent& e : events) {
      const float t = base + e.time;
      if (t >= from && t < to) fn(e);
    }
  }
}

}  // namespace soccer
