/*
 * Holds a room's own copy of its players, objects and words, and relays changes between the
 * players. The caller asks CanJoin first, then Join brings the newcomer up to date and tells the
 * others. Handle passes each message to a handler that checks the sender's rights before it
 * changes the room; most changes are forwarded at once, while state words are only stored, and
 * Tick sends them on at relay ticks. The room keeps plain pointers to peers from Join to Leave, so
 * a peer must stay alive until it has left.
 */
#include "server/Session.h"

#include <algorithm>

#include "net/protocol/Limits.h"

namespace soccer {

Session::Session(ServerOutbox& outbox, const RoomServerSettings& settings, Config config, uint64_t order)
    : outbox_(outbox), settings_(settings), config_(std::move(config)), order_(order) {}

// A room both closed and full answers GameClosed, as that is tested first. Running out of player
// ids closes the room for good, since ids are not handed out twice. `why` is left alone when the
// answer is true.
bool Session::CanJoin(JoinRefusal& why) const {
  if (!config_.isOpen || nextPlayer_ > kMaxPlayerId) {
    why = JoinRefusal::GameClosed;
    return false;
  }
  if (static_cast<int>(players_.size()) >= config_.capacity) {
    why = JoinRefusal::GameIsFull;
    return false;
  }
  return true;
}

SessionStatus Session::Status() const {
  SessionStatus s;
  s.name = config_.name;
  s.isVisible = config_.isVisible;
  s.isOpen = config_.isOpen;
  s.players = static_cast<uint8_t>(players_.size());
  s.capacity = static_cast<uint8_t>(config_.capacity);
  // Summed in 64 bits, then averaged over the players and capped to the 32-bit field. Two players
  // receiving 3000 and 5000 bytes a second give 4000. An empty room skips the division.
  uint64_t down = 0, up = 0;
  for (const auto& [player, peer] : peers_) {
    down += peer->sent.Rate();
    up += peer->received.Rate();
  }
  if (!peers_.empty()) {
    s.downBytesPerSecond = static_cast<uint32_t>(std::min<uint64_t>(down / peers_.size(), UINT32_MAX));
    s.upBytesPerSecond = static_cast<uint32_t>(std::min<uint64_t>(up / peers_.size(), UINT32_MAX));
  }
  return s;
}

ServerPeer* Session::PeerOf(PlayerRef player) const {
  auto it = peers_.find(player);
  return it == peers_.end() ? nullptr : it->second;
}

void Session::SendToAll(const Message& m, const ServerPeer* except) {
  for (PlayerRef p : players_)
    if (ServerPeer* peer = PeerOf(p); peer && peer != except) outbox_.Send(*peer, m);
}

// Lays the blocks end to end in one word array: block sizes 3, 0 and 2 give offsets 0, 3 and 3 and
// five words in all. Words and versions start at zero, and each block's tick at the session's
// current one.
Session::Object Session::MakeObject(NetworkId id, uint8_t flags, const ObjectLayout& layout) const {
  Object o;
  o.id = id;
  o.flags = flags;
  o.layout = layout;
  size_t total = 0;
  for (uint8_t n : layout.blockWords) {
    o.offsets.push_back(total);
    total += n;
  }
  o.words.assign(total, 0);
  o.versions.assign(layout.blockWords.size(), 0);
  o.ticks.assign(layout.blockWords.size(), tick_);
  return o;
}

SpawnMsg Session::SpawnOf(const Object& o) const {
  SpawnMsg m;
  m.object = o.id;
  m.templateName = o.templateName;
  m.position = o.position;
  m.rotation = o.rotation;
  m.stateAuthority = o.stateAuthority.id;
  m.inputAuthority = o.inputAuthority.id;
  m.flags = o.flags;
  m.layout = o.layout;
  m.words = o.words;
  // One message carries one tick for all blocks, so the newest of them is used.
  for (uint32_t t : o.ticks) m.tick = std::max(m.tick, t);
  return m;
}

// ---------------------------------------------------------------- join, leave

void Session::Join(ServerPeer& peer, const JoinRequestMsg& request) {
  // The counter only goes up. An object id names its spawner through SpawnerOfId, so a reused
  // player id would confuse a newcomer with somebody who left. Nothing is checked here: CanJoin
  // must have said yes.
  const PlayerRef player(nextPlayer_++);
  peer.state = ServerPeer::State::InSession;
  peer.session = this;
  peer.player = player;
  peer.link.Reset();
  players_.push_back(player);
  peers_[player] = &peer;
  // Read after the newcomer was added, so the first player of a room is its own master client.
  const PlayerRef master = MasterClient();

  // Scene objects this session has not seen yet; the first layout declared
  // for an id stands.
  std::vector<NetworkId> registered;
  // A declaration over a limit is skipped without failing the join, and smaller ones after it may
  // still fit. With a limit of 16384 words and 16000 in use, an object of 400 is passed over, but
  // a following one of 300 is taken.
  for (const SceneObjectDecl& d : request.sceneObjects) {
    if (objects_.count(d.id) || objects_.size() >= netlimits::kMaxObjectsPerSession) continue;
    const size_t words = d.layout.TotalWords();
    if (sceneWords_ + words > settings_.maxSceneWordsPerSession) continue;
    Object o = MakeObject(d.id, d.flags, d.layout);
    o.scene = true;
    o.stateAuthority = master;
    sceneWords_ += words;
    objects_.emplace(d.id, std::move(o));
    registered.push_back(d.id);
  }

  // The newcomer gets every scene object, including those it has just declared itself, with the
  // words they hold now. The spawned objects follow the acceptance, and the player objects come
  // last because they refer to objects by id.
  for (const auto& [id, o] : objects_) {
    if (!o.scene) continue;
    SceneObjectMsg m;
    m.object = id;
    m.stateAuthority = o.stateAuthority.id;
    m.flags = o.flags;
    m.layout = o.layout;
    m.words = o.words;
    for (uint32_t t : o.ticks) m.tick = std::max(m.tick, t);
    outbox_.Send(peer, m);
  }
  JoinAcceptedMsg accepted;
  accepted.localPlayer = player.id;
  accepted.sessionName = config_.name;
  accepted.region = config_.region;
  accepted.maxPlayers = static_cast<uint8_t>(config_.capacity);
  accepted.isVisible = config_.isVisible;
  accepted.isOpen = config_.isOpen;
  accepted.masterClient = master.id;
  accepted.tick = tick_;
  for (PlayerRef p : players_) accepted.players.push_back(p.id);
  outbox_.Send(peer, accepted);
  for (const auto& [id, o] : objects_)
    if (!o.scene) outbox_.Send(peer, SpawnOf(o));
  for (const auto& [p, id] : playerObjects_) outbox_.Send(peer, PlayerObjectMsg{p.id, id});

  // The newcomer is left out of both notices: its acceptance already lists it, and the scene
  // objects it was sent carry their authority.
  SendToAll(PlayerJoinedMsg{player.id}, &peer);
  for (NetworkId id : registered) SendToAll(AuthorityChangedMsg{id, master.id}, &peer);
}

void Session::Leave(ServerPeer& peer) {
  const PlayerRef leaver = peer.player;
  auto it = std::find(players_.begin(), players_.end(), leaver);
  if (it == players_.end()) return;
  // The master client is the player longest in the room, so it must be read before and after the
  // removal. Of players 1, 2 and 3, losing 1 makes 2 the master, while losing 3 changes nothing.
  const PlayerRef oldMaster = MasterClient();
  // Removed before any notice goes out, so SendToAll no longer reaches the leaver.
  players_.erase(it);
  peers_.erase(leaver);
  playerObjects_.erase(leaver);
  peer.session = nullptr;
  peer.player = PlayerRef();
  const PlayerRef newMaster = MasterClient();

  // 1. Its spawned objects go.
  std::vector<NetworkId> gone;
  // Chosen by who spawned them, not by who holds them now: an object whose authority another
  // player took over goes as well. The ids are gathered first because erasing inside this loop
  // would invalidate its iterator.
  for (const auto& [id, o] : objects_)
    if (!o.scene && SpawnerOfId(id) == leaver.id) gone.push_back(id);
  // Any player may have named the object as its player object, so those entries go too; otherwise
  // a later newcomer would be told of an object that no longer exists.
  for (NetworkId id : gone) {
    objects_.erase(id);
    for (auto p = playerObjects_.begin(); p != playerObjects_.end();)
      p = p->second == id ? playerObjects_.erase(p) : std::next(p);
    SendToAll(DespawnMsg{id});
  }
  // 2. What it held is free, or goes to the master client.
  for (auto& [id, o] : objects_)
    if (o.stateAuthority == leaver) SetAuthority(o, o.FollowsMaster() ? newMaster : PlayerRef());
  // 3. A new master client.
  if (newMaster != oldMaster && newMaster.IsRealPlayer()) SendToAll(MasterClientChangedMsg{newMaster.id});
  // 4. The notice itself.
  SendToAll(PlayerLeftMsg{leaver.id});
}

// Announced to everyone, the new holder included, for whom this is the answer to its request. An
// empty PlayerRef means the object is free.
void Session::SetAuthority(Object& o, PlayerRef authority) {
  o.stateAuthority = authority;
  SendToAll(AuthorityChangedMsg{o.id, authority.id});
}

// ---------------------------------------------------------------- messages

bool Session::Handle(ServerPeer& peer, const Message& message) {
  return std::visit(
      [&](const auto& m) -> bool {
        using T = std::decay_t<decltype(m)>;
        // The branches must be `if constexpr`: each handler takes one message type, and a plain
        // `if` would have to compile every call for every type.
        if constexpr (std::is_same_v<T, SpawnMsg>) return HandleSpawn(peer, m);
        else if constexpr (std::is_same_v<T, DespawnMsg>) return HandleDespawn(peer, m);
        else if constexpr (std::is_same_v<T, RequestAuthorityMsg>) return HandleRequestAuthority(peer, m);
        else if constexpr (std::is_same_v<T, RpcMsg>) return HandleRpc(peer, m);
        else if constexpr (std::is_same_v<T, StateMsg>) return HandleState(peer, m);
        else if constexpr (std::is_same_v<T, SetPlayerObjectMsg>) return HandleSetPlayerObject(peer, m);
        else if constexpr (std::is_same_v<T, SetSessionFlagsMsg>) return HandleSetSessionFlags(peer, m);
        else return false;  // not a message a player sends inside a session
      },
      message);
}

// A player may spawn only under an id that names it as the spawner, that is not in use, and with
// itself as state authority.
bool Session::HandleSpawn(ServerPeer& peer, const SpawnMsg& m) {
  if (SpawnerOfId(m.object) != peer.player.id || objects_.count(m.object)) return false;
  if (m.stateAuthority != peer.player.id) return false;
  if (objects_.size() >= netlimits::kMaxObjectsPerSession) return false;
  // Counted afresh from the object ids, so there is no running total to keep in step when objects
  // go. Objects that others have since taken over still count for their spawner. With a limit of
  // 8192 words and 8000 in use, a spawn of 200 is refused.
  size_t mine = 0, words = 0;
  for (const auto& [id, o] : objects_)
    if (!o.scene && SpawnerOfId(id) == peer.player.id) {
      ++mine;
      words += o.words.size();
    }
  if (mine >= netlimits::kMaxSpawnedPerPlayer || words + m.words.size() > settings_.maxSpawnedWordsPerPlayer)
    return false;
  Object o = MakeObject(m.object, m.flags, m.layout);
  o.templateName = m.templateName;
  o.position = m.position;
  o.rotation = m.rotation;
  o.stateAuthority = peer.player;
  o.inputAuthority = PlayerRef(m.inputAuthority);
  o.words = m.words;
  std::fill(o.ticks.begin(), o.ticks.end(), m.tick);
  // Built before the object is moved into the map, which leaves `o` without its contents.
  const SpawnMsg relay = SpawnOf(o);
  objects_.emplace(m.object, std::move(o));
  SendToAll(relay, &peer);
  return true;
}

bool Session::HandleDespawn(ServerPeer& peer, const DespawnMsg& m) {
  auto it = objects_.find(m.object);
  // The right to despawn follows the current state authority, not the spawner, and scene objects
  // cannot be despawned at all.
  if (it == objects_.end() || it->second.scene || it->second.stateAuthority != peer.player) return false;
  objects_.erase(it);
  for (auto p = playerObjects_.begin(); p != playerObjects_.end();)
    p = p->second == m.object ? playerObjects_.erase(p) : std::next(p);
  SendToAll(m, &peer);
  return true;
}

// A free object goes to whoever asks, whatever its flags; a held one changes hands only if it
// allows the override. A refusal for that reason still returns true, so it does not count as a
// dropped message.
bool Session::HandleRequestAuthority(ServerPeer& peer, const RequestAuthorityMsg& m) {
  auto it = objects_.find(m.object);
  if (it == objects_.end()) return false;
  Object& o = it->second;
  if (o.stateAuthority == peer.player) return true;  // already there: nothing to announce
  if (o.stateAuthority.IsRealPlayer() && !o.AllowsOverride()) return true;  // refused, quietly
  SetAuthority(o, peer.player);
  return true;
}

bool Session::HandleRpc(ServerPeer& peer, const RpcMsg& m) {
  auto it = objects_.find(m.object);
  if (it == objects_.end()) return false;
  const Object& o = it->second;
  if (m.behaviour >= o.layout.blockWords.size()) return false;
  if ((m.flags & rpcflags::kSourceStateAuthority) && o.stateAuthority != peer.player) return false;
  RpcMsg relay = m;
  // The source is set from the connection, so whatever the sender wrote there is not passed on.
  relay.source = peer.player.id;
  switch (m.flags & rpcflags::kTargetMask) {
    case 0:  // all
      SendToAll(relay, &peer);
      return true;
    case 1: {  // the state authority
      // A free object has no peer to find, so the call is dropped, as it is when the sender would
      // be its own target.
      ServerPeer* target = PeerOf(o.stateAuthority);
      if (!target || target == &peer) return false;
      outbox_.Send(*target, relay);
      return true;
    }
    case 2: {  // the input authority
      ServerPeer* target = PeerOf(o.inputAuthority);
      if (!target || target == &peer) return false;
      outbox_.Send(*target, relay);
      return true;
    }
    default:
      return false;
  }
}

// Entries and blocks are judged one by one: a bad one is skipped and the rest still apply. The
// result is false if at least one was turned down, even when others were stored.
bool Session::HandleState(ServerPeer& peer, const StateMsg& m) {
  if (!peer.link.OnReceived(m)) return true;  // late or repeated: harmless
  peer.ackOwed = true;
  bool accepted = true;
  bool unplaced = false;
  for (const ObjectState& entry : m.objects) {
    auto it = objects_.find(entry.object);
    if (it == objects_.end()) {
      // The sender's own spawn may still be on the reliable channel.
      if (IsValidSpawnedId(entry.object) && SpawnerOfId(entry.object) == peer.player.id) unplaced = true;
      continue;
    }
    Object& o = it->second;
    if (o.stateAuthority != peer.player) {
      accepted = false;  // only the state authority's words count
      continue;
    }
    for (const StateBlock& b : entry.blocks) {
      // The size must match exactly, because the copy below writes into an array shared by all
      // blocks of the object, and a longer block would run into its neighbour.
      if (b.block >= o.layout.blockWords.size() || b.words.size() != o.layout.blockWords[b.block]) {
        accepted = false;
        continue;
      }
      if (!peer.link.ShouldApply({entry.object, b.block})) continue;
      auto dst = o.words.begin() + static_cast<std::ptrdiff_t>(o.offsets[b.block]);
      // Repeated words leave version and tick as they were. Tick hands the version to each
      // player's link, so it should move only when there is something new.
      if (!std::equal(b.words.begin(), b.words.end(), dst)) {
        std::copy(b.words.begin(), b.words.end(), dst);
        ++o.versions[b.block];
        o.ticks[b.block] = entry.tick;
      }
    }
  }
  // Done once after the loop, so one entry waiting for its spawn affects the whole packet's
  // acknowledgement, though its other entries have been applied.
  if (unplaced) peer.link.WithholdAck();
  return accepted;
}

bool Session::HandleSetPlayerObject(ServerPeer& peer, const SetPlayerObjectMsg& m) {
  if (m.object == kNoNetworkId) {
    // Clearing an entry that was not there is accepted, but there is nothing to tell the others.
    if (!playerObjects_.erase(peer.player)) return true;
  } else {
    if (!objects_.count(m.object)) return false;
    playerObjects_[peer.player] = m.object;
  }
  SendToAll(PlayerObjectMsg{peer.player.id, m.object}, &peer);
  return true;
}

// Besides the master client, a player holding an object flagged to follow the master may do this;
// the two can differ once that authority has been requested by somebody else.
bool Session::MayChangeFlags(PlayerRef player) const {
  if (player == MasterClient()) return true;
  for (const auto& [id, o] : objects_)
    if (o.FollowsMaster() && o.stateAuthority == player) return true;
  return false;
}

bool Session::HandleSetSessionFlags(ServerPeer& peer, const SetSessionFlagsMsg& m) {
  if (!MayChangeFlags(peer.player)) return false;
  // `change` says which fields count: 1 is visibility, 2 is openness, 3 both. With 2 the sent
  // visibility is ignored, and the broadcast still carries both current values to everyone, the
  // sender included.
  if (m.change & 1) config_.isVisible = m.isVisible;
  if (m.change & 2) config_.isOpen = m.isOpen;
  SendToAll(SessionFlagsMsg{config_.isVisible, config_.isOpen});
  return true;
}

// ---------------------------------------------------------------- relay

void Session::Tick(bool relay) {
  // The clock advances on every call, relay or not, so ticks stamped on objects stay in step with
  // it.
  ++tick_;
  if (!relay) return;
  tickBlocks_.clear();
  tickAuthorities_.clear();
  for (const auto& [id, o] : objects_) {
    for (size_t b = 0; b < o.layout.blockWords.size(); ++b) {
      const size_t size = o.layout.blockWords[b];
      if (size == 0) continue;
      // The span points into the object's own words, so objects must not be added, removed or
      // resized until the packets below are built.
      tickBlocks_.push_back({{id, static_cast<uint8_t>(b)},
                             o.versions[b],
                             o.ticks[b],
                             std::span<const uint32_t>(o.words).subspan(o.offsets[b], size)});
      // Kept at the same index as its block; the filter below relies on the two lists running in
      // parallel.
      tickAuthorities_.push_back(o.stateAuthority);
    }
  }
  // A reference into packet_, so what BuildPacket fills here is what Send passes on below.
  StateMsg& packet = std::get<StateMsg>(packet_);
  for (PlayerRef p : players_) {
    ServerPeer* peer = PeerOf(p);
    if (!peer) continue;
    scratch_.clear();
    for (size_t i = 0; i < tickBlocks_.size(); ++i)
      if (tickAuthorities_[i] != p) scratch_.push_back(tickBlocks_[i]);  // its own words are newest where it is
    peer->link.BuildPacket(scratch_, tick_, netlimits::kMaxStatePacketBytes, packet);
    // A packet without objects is still sent when an acknowledgement is owed, since it travels in
    // state packets. Otherwise a player who sends while nobody else changes anything would get
    // none.
    if (packet.objects.empty() && !peer->ackOwed) continue;
    peer->ackOwed = false;
    outbox_.Send(*peer, packet_);
  }
}

// Everyone gets the whole list, their own entry included. A player whose time has not been set yet
// appears with the initial 0xFFFF.
void Session::BroadcastRtts() {
  PlayerRttsMsg m;
  for (PlayerRef p : players_)
    if (ServerPeer* peer = PeerOf(p)) m.players.push_back({p.id, peer->rttMs});
  SendToAll(m);
}

}  // namespace soccer
