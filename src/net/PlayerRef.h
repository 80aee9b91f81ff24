#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace soccer {

// A player of a session, as the room server numbers them: 1, 2, 3 … in join
// order, never reused within a session. 0 is nobody.
struct PlayerRef {
  int32_t id = 0;

  constexpr PlayerRef() = default;
  constexpr explicit PlayerRef(int32_t playerId) : id(playerId) {}

  static constexpr PlayerRef None() { return PlayerRef(); }
  constexpr int32_t PlayerId() const { return id; }
  constexpr bool IsNone() const { return id == 0; }
  constexpr bool IsRealPlayer() const { return id > 0; }
  constexpr explicit operator bool() const { return id > 0; }

  constexpr bool operator==(const PlayerRef& o) const { return id == o.id; }
  constexpr bool operator!=(const PlayerRef& o) const { return id != o.id; }
  constexpr bool operator<(const PlayerRef& o) const { return id < o.id; }

  std::string ToString() const { return id > 0 ? "[Player:" + std::to_string(id) + "]" : "[Player:None]"; }
};

}  // namespace soccer

template <>
struct std::hash<soccer::PlayerRef> {
  size_t operator()(const soccer::PlayerRef& p) const noexcept { return std::hash<int32_t>()(p.id); }
};
