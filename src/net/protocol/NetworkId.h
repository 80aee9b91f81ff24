#pragma once

#include <cstdint>

namespace soccer {

// Identity of a network object in a session, the same on every peer.
//   1 … 0xFFFF            scene objects: the stable scene id the scene builder gives
//   (player << 16) | n    objects spawned by that player, n = 1 … 0xFFFF
// Because a spawner picks ids from its own range, a spawn needs no round
// trip, and the server can tell at once whether an id is the sender's to use.
using NetworkId = uint32_t;

constexpr NetworkId kNoNetworkId = 0;
constexpr NetworkId kMaxSceneId = 0xFFFF;
// Player numbers stay below this so that every spawned id fits in 32 bits.
constexpr int32_t kMaxPlayerId = 0x7FFF;

constexpr bool IsSceneObjectId(NetworkId id) { return id >= 1 && id <= kMaxSceneId; }
constexpr NetworkId MakeSpawnedId(int32_t player, uint32_t serial) {
  return (static_cast<uint32_t>(player) << 16) | (serial & 0xFFFFu);
}
// The player whose range a spawned id is in (0 for scene ids).
constexpr int32_t SpawnerOfId(NetworkId id) { return static_cast<int32_t>(id >> 16); }
constexpr bool IsValidSpawnedId(NetworkId id) {
  return SpawnerOfId(id) >= 1 && SpawnerOfId(id) <= kMaxPlayerId && (id & 0xFFFFu) != 0;
}

}  // namespace soccer
