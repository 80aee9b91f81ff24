#pragma once

namespace soccer {

// A closed span of floats, min <= max; written in data as [min, max] or
// {"min": a, "max": b}.
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;

  constexpr bool Contains(float v) const { return v >= min && v <= max; }
  constexpr bool operator==(const FloatRange&) const = default;
};

}  // namespace soccer
