#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/PlayerRef.h"
#include "net/protocol/Messages.h"
#include "server/RoomServerSettings.h"
#include "server/ServerPeer.h"

namespace soccer {

// One match room: its players in join order, its network objects with their
// authorities and newest words, and the relay between the players. Every
// rule a session enforces is in docs/PROTOCOL.md ("Session rules").
class Session {
 public:
  struct Config {
    std::string region;
    std::string name;
    std::string appVersion;
    int32_t scene = 0;
    int capacity = 1;
    bool isVisible = true;
    bool isOpen = true;
    // Made as a private room (a room asked for unlisted). Fixed for the
    // session's life, unlike its visibility, which a running match changes:
    // private and public rooms of one name are different rooms.
    bool privateRoom = false;
  };

  Session(ServerOutbox& outbox, const RoomServerSettings& settings, Config config, uint64_t order);

  const std::string& Name() const { return config_.name; }
  const std::string& Region() const { return config_.region; }
  uint64_t Order() const { return order_; }
  bool IsVisible() const { return config_.isVisible; }
  bool IsPrivateRoom() const { return config_.privateRoom; }
  bool IsOpen() const { return config_.isOpen; }
  int Capacity() const { return config_.capacity; }
  const std::string& AppVersion() const { return config_.appVersion; }
  int32_t Scene() const { return config_.scene; }
  size_t PlayerCount() const { return players_.size(); }
  bool Empty() const { return players_.empty(); }
  bool Matches(const std::string& appVersion, int32_t scene) const {
    return config_.appVersion == appVersion && config_.scene == scene;
  }
  // Whether one more player may join; otherwise why not.
  bool CanJoin(JoinRefusal& why) const;
  PlayerRef MasterClient() const { return players_.empty() ? PlayerRef() : players_.front(); }
  SessionStatus Status() const;

  void Join(ServerPeer& peer, const JoinRequestMsg& request);
  void Leave(ServerPeer& peer);
  // A message from a player of this session; false when it was dropped.
  bool Handle(ServerPeer& peer, const Message& message);
  // One tick of the session clock; state goes to every player on relay ticks.
  void Tick(bool relay);
  void BroadcastRtts();
  uint32_t CurrentTick() const { return tick_; }

 private:
  struct Object {
    NetworkId id = 0;
    bool scene = false;
    std::string templateName;
    Vector3 position;
    Quaternion rotation;
    PlayerRef stateAuthority;
    PlayerRef inputAuthority;
    uint8_t flags = 0;
    ObjectLayout layout;
    std::vector<size_t> offsets;
    std::vector<uint32_t> words;
    std::vector<uint32_t> versions;  // per block
    std::vector<uint32_t> ticks;     // per block
    bool FollowsMaster() const { return (flags & objectflags::kMasterClientObject) != 0; }
    bool AllowsOverride() const { return (flags & objectflags::kAllowStateAuthorityOverride) != 0; }
  };

  Object MakeObject(NetworkId id, uint8_t flags, const ObjectLayout& layout) const;
  SpawnMsg SpawnOf(const Object& o) const;
  void SendToAll(const Message& m, const ServerPeer* except = nullptr);
  ServerPeer* PeerOf(PlayerRef player) const;
  void SetAuthority(Object& o, PlayerRef authority);
  bool MayChangeFlags(PlayerRef player) const;

  bool HandleSpawn(ServerPeer& peer, const SpawnMsg& m);
  bool HandleDespawn(ServerPeer& peer, const DespawnMsg& m);
  bool HandleRequestAuthority(ServerPeer& peer, const RequestAuthorityMsg& m);
  bool HandleRpc(ServerPeer& peer, const RpcMsg& m);
  bool HandleState(ServerPeer& peer, const StateMsg& m);
  bool HandleSetPlayerObject(ServerPeer& peer, const SetPlayerObjectMsg& m);
  bool HandleSetSessionFlags(ServerPeer& peer, const SetSessionFlagsMsg& m);

  ServerOutbox& outbox_;
  const RoomServerSettings& settings_;
  Config config_;
  uint64_t order_;
  uint32_t tick_ = 0;
  int32_t nextPlayer_ = 1;
  std::vector<PlayerRef> players_;  // join order
  std::map<PlayerRef, ServerPeer*> peers_;
  std::map<NetworkId, Object> objects_;  // by id: blocks of one object lie together
  std::map<PlayerRef, NetworkId> playerObjects_;
  size_t sceneWords_ = 0;
  // Working space of Tick, kept so a relay tick allocates nothing once warm:
  // every block with its authority (gathered once a tick), the blocks one
  // player is sent, and the packet itself, already a Message so sending it
  // makes no copy.
  std::vector<BlockSnapshot> tickBlocks_;
  std::vector<PlayerRef> tickAuthorities_;
  std::vector<BlockSnapshot> scratch_;
  Message packet_ = StateMsg{};
};

}  // namespace soccer
