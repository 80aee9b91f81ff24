#pragma once

#include <cstddef>
#include <vector>

namespace soccer {

// Strength of a shot's scripted force over the seconds since the kick:
// keys joined by straight lines, held flat before the first key and after
// the last. The last key's time is where the scripted part of a shot ends.
class StrengthCurve {
 public:
  struct Key {
    float time = 0.0f;
    float value = 0.0f;
  };

  StrengthCurve() = default;
  // Keys in ascending time (the loader checks).
  explicit StrengthCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}

  float Evaluate(float time) const;
  float LastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }
  const std::vector<Key>& Keys() const { return keys_; }

 private:
  std::vector<Key> keys_;
};

}  // namespace soccer
