#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/math/Quaternion.h"

namespace soccer::quantize {

// Replicated poses go out many times a second to every peer, so they travel
// in 16-bit steps instead of floats: what a peer that only shows the object
// needs, and a few millimetres off for the one that takes it over.
//
// Lengths and speeds: 1/128 m (m/s), ±255.99. Angles: 1/128 degree for the
// look pitch (±255°), 1/65536 of a turn for a heading. Values outside a range
// are clamped; a value that is not finite becomes 0.
inline constexpr float kLinearStep = 1.0f / 128.0f;
inline constexpr float kPitchStep = 1.0f / 128.0f;

inline uint16_t Fixed16(float value, float step) {
  if (!std::isfinite(value)) return 0;
  const float steps = std::clamp(std::round(value / step), -32767.0f, 32767.0f);
  return static_cast<uint16_t>(static_cast<int16_t>(steps));
}
inline float FromFixed16(uint16_t q, float step) { return static_cast<float>(static_cast<int16_t>(q)) * step; }

// A heading in degrees, any number of turns, to [0, 360).
inline uint16_t Heading16(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  const double turns = static_cast<double>(degrees) / 360.0;
  const double fraction = turns - std::floor(turns);
  return static_cast<uint16_t>(static_cast<uint32_t>(std::lround(fraction * 65536.0)) & 0xFFFFu);
}
inline float FromHeading16(uint16_t q) { return static_cast<float>(q) * (360.0f / 65536.0f); }

inline uint16_t Length16(float value) { return Fixed16(value, kLinearStep); }
inline float FromLength16(uint16_t q) { return FromFixed16(q, kLinearStep); }

inline constexpr uint32_t Pair(uint16_t low, uint16_t high) {
  return static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
}
inline constexpr uint16_t Low(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }
inline constexpr uint16_t High(uint32_t word) { return static_cast<uint16_t>(word >> 16); }
// The same for a word kept as a Networked<int32_t>.
inline constexpr int32_t Word(uint16_t low, uint16_t high) { return static_cast<int32_t>(Pair(low, high)); }
inline constexpr uint16_t Low(int32_t word) { return Low(static_cast<uint32_t>(word)); }
inline constexpr uint16_t High(int32_t word) { return High(static_cast<uint32_t>(word)); }

// A unit rotation in one word: the index of its largest component (2 bits)
// and the other three in 10 bits each; the largest is positive (q and -q
// are the same rotation) and follows from the unit length. At most about
// 0.2° off.
inline constexpr float kSmallestRange = 0.70710678f;  // no other component exceeds 1/sqrt(2)

inline uint32_t Rotation32(const Quaternion& rotation) {
  float q[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!std::isfinite(length) || length < 1e-6f) return Rotation32(Quaternion::Identity());
  int largest = 0;
  for (int i = 0; i < 4; ++i) {
    q[i] /= length;
    if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
  }
  const float sign = q[largest] < 0.0f ? -1.0f : 1.0f;
  uint32_t word = static_cast<uint32_t>(largest) << 30;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const float v = std::clamp(q[i] * sign, -kSmallestRange, kSmallestRange);
    const auto bits = static_cast<uint32_t>(std::lround((v + kSmallestRange) / (2.0f * kSmallestRange) * 1023.0f));
    word |= bits << shift;
    shift -= 10;
  }
  return word;
}

inline Quaternion FromRotation32(uint32_t word) {
  const int largest = static_cast<int>(word >> 30);
  float q[4] = {};
  float sum = 0.0f;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const float bits = static_cast<float>((word >> shift) & 0x3FFu);
    q[i] = bits / 1023.0f * (2.0f * kSmallestRange) - kSmallestRange;
    sum += q[i] * q[i];
    shift -= 10;
  }
  q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
  return Quaternion(q[0], q[1], q[2], q[3]).Normalized();
}

}  // namespace soccer::quantize
