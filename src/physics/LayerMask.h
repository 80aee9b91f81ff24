#pragma once

#include <cstdint>

namespace soccer {

// Physics layers are the GameObject's `layer` field, 0 … 31.
inline constexpr int kPhysicsLayerCount = 32;

// A set of physics layers, one bit each. Converts from a plain bit field so
// `1u << ballLayer` reads as a mask.
struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}  // NOLINT: implicit on purpose

  static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask Nothing() { return {0u}; }
  // The mask of one layer; an out-of-range layer gives the empty mask.
  static constexpr LayerMask Layer(int layer) {
    return (layer >= 0 && layer < kPhysicsLayerCount) ? LayerMask{1u << layer} : LayerMask{};
  }

  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kPhysicsLayerCount && ((value >> layer) & 1u) != 0;
  }
  constexpr LayerMask operator|(LayerMask o) const { return {value | o.value}; }
  constexpr LayerMask operator&(LayerMask o) const { return {value & o.value}; }
  constexpr LayerMask operator~() const { return {~value}; }
  constexpr bool operator==(const LayerMask&) const = default;
};

// Whether a query also reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace soccer
