#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/math/Vector3.h"
#include "net/protocol/ByteReader.h"
#include "net/protocol/ByteWriter.h"

namespace soccer {

// How a Vector3 travels, wherever it travels: three words, the IEEE bits of
// x, y and z, little-endian in a byte stream. Messages, RPC arguments and
// networked properties all go through here, so a vector from a peer is
// checked the same way on every path: every component finite and, where the
// caller has a bound, within it. A NaN or a far point taken in would go on
// into physics and interpolation.
struct Vector3Codec {
  static constexpr int kWords = 3;
  static constexpr float kUnbounded = std::numeric_limits<float>::max();
  // Further out than this is nonsense for a position in a stadium.
  static constexpr float kMaxCoordinate = 100000.0f;

  static bool IsValid(const Vector3& v, float bound = kUnbounded) {
    return InRange(v.x, bound) && InRange(v.y, bound) && InRange(v.z, bound);
  }

  static void ToWords(const Vector3& v, std::span<uint32_t> w) {
    w[0] = std::bit_cast<uint32_t>(v.x);
    w[1] = std::bit_cast<uint32_t>(v.y);
    w[2] = std::bit_cast<uint32_t>(v.z);
  }
  // The vector the words hold, or none when it is not a valid one.
  static bool FromWords(std::span<const uint32_t> w, Vector3& out, float bound = kUnbounded) {
    out = {std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2])};
    if (IsValid(out, bound)) return true;
    out = {};
    return false;
  }

  static void Write(ByteWriter& w, const Vector3& v) {
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
  }
  // A vector that is not valid fails the reader and reads as zero.
  static Vector3 Read(ByteReader& r, float bound = kUnbounded) {
    const uint32_t words[kWords] = {r.U32(), r.U32(), r.U32()};  // braces read in order
    Vector3 v;
    if (!FromWords(words, v, bound)) r.Fail();
    return v;
  }

 private:
  static bool InRange(float c, float bound) { return std::isfinite(c) && std::fabs(c) <= bound; }
};

}  // namespace soccer
