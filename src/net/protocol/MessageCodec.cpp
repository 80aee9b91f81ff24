#include "net/protocol/MessageCodec.h"

#include <cmath>
#include <type_traits>

#include "net/protocol/ByteReader.h"
#include "net/protocol/ByteWriter.h"
#include "net/protocol/Limits.h"

namespace soccer {

namespace {

using namespace netlimits;

// Positions further out than this are nonsense for a stadium and would only
// hurt the physics of whoever believed them.
constexpr float kMaxCoordinate = 100000.0f;

// --- writing ---

void WriteVector(ByteWriter& w, const Vector3& v) {
  w.F32(v.x);
  w.F32(v.y);
  w.F32(v.z);
}

void WriteQuaternion(ByteWriter& w, const Quaternion& q) {
  w.F32(q.x);
  w.F32(q.y);
  w.F32(q.z);
  w.F32(q.w);
}

void WriteLayout(ByteWriter& w, const ObjectLayout& layout) {
  w.U8(static_cast<uint8_t>(layout.blockWords.size()));
  for (uint8_t n : layout.blockWords) w.U8(n);
}

void WriteWords(ByteWriter& w, const std::vector<uint32_t>& words) {
  for (uint32_t v : words) w.U32(v);
}

void WriteBody(ByteWriter& w, const JoinRequestMsg& m) {
  w.U32(m.magic);
  w.U16(m.protocolVersion);
  w.String8(m.region);
  w.String8(m.appVersion);
  w.I32(m.scene);
  w.U8(static_cast<uint8_t>(m.mode));
  w.String8(m.sessionName);
  w.Bool(m.isVisible);
  w.Bool(m.isOpen);
  w.U8(m.maxPlayers);
  w.U16(static_cast<uint16_t>(m.sceneObjects.size()));
  for (const SceneObjectDecl& d : m.sceneObjects) {
    w.U32(d.id);
    w.U8(d.flags);
    WriteLayout(w, d.layout);
  }
}
void WriteBody(ByteWriter&, const LeaveMsg&) {}
void WriteBody(ByteWriter& w, const RequestAuthorityMsg& m) { w.U32(m.object); }
void WriteBody(ByteWriter& w, const SetPlayerObjectMsg& m) { w.U32(m.object); }
void WriteBody(ByteWriter& w, const SetSessionFlagsMsg& m) {
  w.U8(m.change);
  w.Bool(m.isVisible);
  w.Bool(m.isOpen);
}
void WriteBody(ByteWriter& w, const PingMsg& m) {
  w.U32(m.clientTimeMs);
  w.U16(m.rttMs);
}
void WriteBody(ByteWriter&, const StatusRequestMsg&) {}
void WriteBody(ByteWriter& w, const SpawnMsg& m) {
  w.U32(m.object);
  w.String8(m.templateName);
  WriteVector(w, m.position);
  WriteQuaternion(w, m.rotation);
  w.I32(m.stateAuthority);
  w.I32(m.inputAuthority);
  w.U8(m.flags);
  WriteLayout(w, m.layout);
  WriteWords(w, m.words);
  w.U32(m.tick);
}
void WriteBody(ByteWriter& w, const DespawnMsg& m) { w.U32(m.object); }
void WriteBody(ByteWriter& w, const RpcMsg& m) {
  w.U32(m.object);
  w.U8(m.behaviour);
  w.U8(m.rpc);
  w.U8(m.flags);
  w.I32(m.source);
  w.U16(static_cast<uint16_t>(m.args.size()));
  w.Bytes(m.args);
}
// An object's tick is nearly always within a few ticks of the packet's, so it
// goes as a signed byte from it; kFarTick says the whole tick follows.
constexpr uint8_t kFarTick = 0x80;

void WriteObjectState(ByteWriter& w, const ObjectState& o, uint32_t packetTick) {
  w.U32(o.object);
  const int32_t offset = static_cast<int32_t>(o.tick - packetTick);  // wraps as the ticks do
  if (offset >= -127 && offset <= 127) {
    w.U8(static_cast<uint8_t>(static_cast<int8_t>(offset)));
  } else {
    w.U8(kFarTick);
    w.U32(o.tick);
  }
  w.U8(static_cast<uint8_t>(o.blocks.size()));
  for (const StateBlock& b : o.blocks) {
    w.U8(b.block);
    w.U8(static_cast<uint8_t>(b.words.size()));
    WriteWords(w, b.words);
  }
}
void WriteBody(ByteWriter& w, const StateMsg& m) {
  w.U16(m.seq);
  w.U16(m.ack);
  w.U32(m.ackBits);
  w.U32(m.tick);
  w.U8(static_cast<uint8_t>(m.objects.size()));
  for (const ObjectState& o : m.objects) WriteObjectState(w, o, m.tick);
}
void WriteBody(ByteWriter& w, const JoinAcceptedMsg& m) {
  w.I32(m.localPlayer);
  w.String8(m.sessionName);
  w.String8(m.region);
  w.U8(m.maxPlayers);
  w.Bool(m.isVisible);
  w.Bool(m.isOpen);
  w.I32(m.masterClient);
  w.U32(m.tick);
  w.U8(static_cast<uint8_t>(m.players.size()));
  for (int32_t p : m.players) w.I32(p);
}
void WriteBody(ByteWriter& w, const JoinRefusedMsg& m) { w.U8(static_cast<uint8_t>(m.reason)); }
void WriteBody(ByteWriter& w, const SceneObjectMsg& m) {
  w.U32(m.object);
  w.I32(m.stateAuthority);
  w.U8(m.flags);
  WriteLayout(w, m.layout);
  WriteWords(w, m.words);
  w.U32(m.tick);
}
void WriteBody(ByteWriter& w, const PlayerJoinedMsg& m) { w.I32(m.player); }
void WriteBody(ByteWriter& w, const PlayerLeftMsg& m) { w.I32(m.player); }
void WriteBody(ByteWriter& w, const MasterClientChangedMsg& m) { w.I32(m.player); }
void WriteBody(ByteWriter& w, const PlayerObjectMsg& m) {
  w.I32(m.player);
  w.U32(m.object);
}
void WriteBody(ByteWriter& w, const AuthorityChangedMsg& m) {
  w.U32(m.object);
  w.I32(m.stateAuthority);
}
void WriteBody(ByteWriter& w, const SessionFlagsMsg& m) {
  w.Bool(m.isVisible);
  w.Bool(m.isOpen);
}
void WriteBody(ByteWriter& w, const PongMsg& m) {
  w.U32(m.clientTimeMs);
  w.U32(m.tick);
}
void WriteBody(ByteWriter& w, const PlayerRttsMsg& m) {
  w.U8(static_cast<uint8_t>(m.players.size()));
  for (const PlayerRtt& p : m.players) {
    w.I32(p.player);
    w.U16(p.rttMs);
  }
}
void WriteBody(ByteWriter& w, const StatusReplyMsg& m) {
  w.U8(static_cast<uint8_t>(m.regions.size()));
  for (const RegionStatus& r : m.regions) {
    w.String8(r.code);
    w.U16(static_cast<uint16_t>(r.sessions.size()));
    for (const SessionStatus& s : r.sessions) {
      w.String8(s.name);
      w.Bool(s.isVisible);
      w.Bool(s.isOpen);
      w.U8(s.players);
      w.U8(s.capacity);
      w.U32(s.downBytesPerSecond);
      w.U32(s.upBytesPerSecond);
    }
    w.U16(static_cast<uint16_t>(r.rooms.size()));
    for (const RoomListing& room : r.rooms) {
      w.String8(room.name);
      w.U8(room.players);
      w.U8(room.capacity);
      w.String8(room.address);
    }
  }
  w.Bool(m.draining);
  const ServerFigures& f = m.server;
  w.U32(f.sessions);
  w.U32(f.players);
  w.U32(f.connections);
  for (const uint64_t v : {f.datagramsIn, f.datagramsOut, f.bytesIn, f.bytesOut, f.droppedMalformed,
                           f.droppedRateLimited, f.droppedRefused, f.closedForAbuse, f.junkDropped, f.connectsRefused,
                           f.handshakesExpired, f.drainsRefused, f.directoryErrors})
    w.U64(v);
  for (const uint64_t v : f.tickTimeCounts) w.U64(v);
  w.U64(f.tickTimeSumMicros);
  w.U8(static_cast<uint8_t>(m.directory));
}
void WriteBody(ByteWriter& w, const RedirectMsg& m) { w.String8(m.address); }
void WriteBody(ByteWriter& w, const DrainRequestMsg& m) { w.String8(m.token); }
void WriteBody(ByteWriter& w, const DrainReplyMsg& m) { w.U8(static_cast<uint8_t>(m.result)); }

// --- reading ---

// A player number from the wire: none or a possible player.
int32_t ReadPlayer(ByteReader& r) {
  const int32_t p = r.I32();
  if (p < 0 || p > kMaxPlayerId) r.Fail();
  return p;
}

NetworkId ReadObjectId(ByteReader& r) {
  const NetworkId id = r.U32();
  if (!IsSceneObjectId(id) && !IsValidSpawnedId(id)) r.Fail();
  return id;
}

// 0 allowed (no object).
NetworkId ReadObjectIdOrNone(ByteReader& r) {
  const NetworkId id = r.U32();
  if (id != kNoNetworkId && !IsSceneObjectId(id) && !IsValidSpawnedId(id)) r.Fail();
  return id;
}

Vector3 ReadPosition(ByteReader& r) {
  Vector3 v;
  v.x = r.F32();
  v.y = r.F32();
  v.z = r.F32();
  if (std::fabs(v.x) > kMaxCoordinate || std::fabs(v.y) > kMaxCoordinate || std::fabs(v.z) > kMaxCoordinate)
    r.Fail();
  return v;
}

Quaternion ReadRotation(ByteReader& r) {
  Quaternion q;
  q.x = r.F32();
  q.y = r.F32();
  q.z = r.F32();
  q.w = r.F32();
  const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!(sq > 0.5f && sq < 1.5f)) r.Fail();
  return q;
}

ObjectLayout ReadLayout(ByteReader& r) {
  ObjectLayout layout;
  const size_t blocks = r.Count8(kMaxBlocksPerObject);
  layout.blockWords.reserve(blocks);
  size_t total = 0;
  for (size_t i = 0; i < blocks && r.Ok(); ++i) {
    const uint8_t n = r.U8();
    if (n > kMaxWordsPerBlock) r.Fail();
    total += n;
    layout.blockWords.push_back(n);
  }
  if (total > kMaxWordsPerObject) r.Fail();
  return layout;
}

void ReadWordsInto(ByteReader& r, size_t count, std::vector<uint32_t>& words) {
  if (r.Remaining() < count * 4) {
    r.Fail();
    words.clear();
    return;
  }
  words.resize(count);
  for (size_t i = 0; i < count; ++i) words[i] = r.U32();
}

std::vector<uint32_t> ReadWords(ByteReader& r, size_t count) {
  std::vector<uint32_t> words;
  ReadWordsInto(r, count, words);
  return words;
}

uint8_t ReadFlags(ByteReader& r, uint8_t known) {
  const uint8_t f = r.U8();
  if (f & ~known) r.Fail();
  return f;
}

bool ReadBody(ByteReader& r, JoinRequestMsg& m) {
  m.magic = r.U32();
  m.protocolVersion = r.U16();
  m.region = r.String8(kMaxRegionChars);
  m.appVersion = r.String8(kMaxAppVersionChars);
  m.scene = r.I32();
  const uint8_t mode = r.U8();
  if (mode > static_cast<uint8_t>(JoinMode::Room)) r.Fail();
  m.mode = static_cast<JoinMode>(mode);
  m.sessionName = r.String8(kMaxSessionNameBytes);
  m.isVisible = r.Bool();
  m.isOpen = r.Bool();
  m.maxPlayers = r.U8();
  if (m.maxPlayers == 0) r.Fail();
  const size_t count = r.Count16(kMaxSceneObjects);
  m.sceneObjects.reserve(count);
  for (size_t i = 0; i < count && r.Ok(); ++i) {
    SceneObjectDecl d;
    d.id = r.U32();
    if (!IsSceneObjectId(d.id)) r.Fail();
    d.flags = ReadFlags(r, objectflags::kKnown);
    d.layout = ReadLayout(r);
    m.sceneObjects.push_back(std::move(d));
  }
  return true;
}
bool ReadBody(ByteReader&, LeaveMsg&) { return true; }
bool ReadBody(ByteReader& r, RequestAuthorityMsg& m) {
  m.object = ReadObjectId(r);
  return true;
}
bool ReadBody(ByteReader& r, SetPlayerObjectMsg& m) {
  m.object = ReadObjectIdOrNone(r);
  return true;
}
bool ReadBody(ByteReader& r, SetSessionFlagsMsg& m) {
  m.change = ReadFlags(r, 0x03);
  m.isVisible = r.Bool();
  m.isOpen = r.Bool();
  return true;
}
bool ReadBody(ByteReader& r, PingMsg& m) {
  m.clientTimeMs = r.U32();
  m.rttMs = r.U16();
  return true;
}
bool ReadBody(ByteReader&, StatusRequestMsg&) { return true; }
bool ReadBody(ByteReader& r, SpawnMsg& m) {
  m.object = r.U32();
  if (!IsValidSpawnedId(m.object)) r.Fail();
  m.templateName = r.String8(kMaxTemplateNameChars);
  if (m.templateName.empty()) r.Fail();
  m.position = ReadPosition(r);
  m.rotation = ReadRotation(r);
  m.stateAuthority = ReadPlayer(r);
  m.inputAuthority = ReadPlayer(r);
  m.flags = ReadFlags(r, objectflags::kKnown);
  m.layout = ReadLayout(r);
  m.words = ReadWords(r, m.layout.TotalWords());
  m.tick = r.U32();
  return true;
}
bool ReadBody(ByteReader& r, DespawnMsg& m) {
  m.object = ReadObjectId(r);
  return true;
}
bool ReadBody(ByteReader& r, RpcMsg& m) {
  m.object = ReadObjectId(r);
  m.behaviour = r.U8();
  if (m.behaviour >= kMaxBlocksPerObject) r.Fail();
  m.rpc = r.U8();
  if (m.rpc >= kMaxRpcsPerBehaviour) r.Fail();
  m.flags = ReadFlags(r, rpcflags::kKnown);
  if ((m.flags & rpcflags::kTargetMask) == rpcflags::kTargetMask) r.Fail();
  m.source = ReadPlayer(r);
  const size_t n = r.U16();
  if (n > kMaxRpcArgBytes) r.Fail();
  const auto bytes = r.Bytes(n);
  m.args.assign(bytes.begin(), bytes.end());
  return true;
}
// Both read into what `o` and `m` already hold, reusing their vectors; the
// counts are bounded before anything is sized by them.
bool ReadObjectState(ByteReader& r, ObjectState& o, uint32_t packetTick) {
  o.object = ReadObjectId(r);
  const uint8_t offset = r.U8();
  const auto near = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(offset)));
  if (offset == kFarTick) {
    o.tick = r.U32();
    // Only ticks the short form cannot reach come in full: a message has one
    // encoding, so what is read is exactly what would be sent again.
    const int32_t from = static_cast<int32_t>(o.tick - packetTick);
    if (from >= -127 && from <= 127) r.Fail();
  } else {
    o.tick = packetTick + near;
  }
  const size_t blocks = r.Count8(kMaxBlocksPerObject);
  o.blocks.resize(blocks);
  uint32_t seen = 0;
  for (size_t i = 0; i < blocks && r.Ok(); ++i) {
    StateBlock& b = o.blocks[i];
    b.block = r.U8();
    if (b.block >= kMaxBlocksPerObject || (seen & (1u << b.block))) {
      r.Fail();  // out of range, or the same block twice
      break;
    }
    seen |= 1u << b.block;
    const size_t n = r.Count8(kMaxWordsPerBlock);
    ReadWordsInto(r, n, b.words);
  }
  return true;
}
bool ReadBody(ByteReader& r, StateMsg& m) {
  m.seq = r.U16();
  m.ack = r.U16();
  m.ackBits = r.U32();
  m.tick = r.U32();
  const size_t count = r.Count8(kMaxObjectsPerStatePacket);
  m.objects.resize(count);
  for (size_t i = 0; i < count && r.Ok(); ++i) ReadObjectState(r, m.objects[i], m.tick);
  return true;
}
bool ReadBody(ByteReader& r, JoinAcceptedMsg& m) {
  m.localPlayer = ReadPlayer(r);
  if (m.localPlayer == 0) r.Fail();
  m.sessionName = r.String8(kMaxSessionNameBytes);
  m.region = r.String8(kMaxRegionChars);
  m.maxPlayers = r.U8();
  m.isVisible = r.Bool();
  m.isOpen = r.Bool();
  m.masterClient = ReadPlayer(r);
  m.tick = r.U32();
  const size_t count = r.Count8(kMaxPlayersPerSession);
  m.players.reserve(count);
  for (size_t i = 0; i < count && r.Ok(); ++i) m.players.push_back(ReadPlayer(r));
  return true;
}
bool ReadBody(ByteReader& r, JoinRefusedMsg& m) {
  const uint8_t v = r.U8();
  if (v < static_cast<uint8_t>(JoinRefusal::BadRequest) || v > static_cast<uint8_t>(JoinRefusal::ServerDraining))
    r.Fail();
  m.reason = static_cast<JoinRefusal>(v);
  return true;
}
bool ReadBody(ByteReader& r, SceneObjectMsg& m) {
  m.object = r.U32();
  if (!IsSceneObjectId(m.object)) r.Fail();
  m.stateAuthority = ReadPlayer(r);
  m.flags = ReadFlags(r, objectflags::kKnown);
  m.layout = ReadLayout(r);
  m.words = ReadWords(r, m.layout.TotalWords());
  m.tick = r.U32();
  return true;
}
bool ReadBody(ByteReader& r, PlayerJoinedMsg& m) {
  m.player = ReadPlayer(r);
  return true;
}
bool ReadBody(ByteReader& r, PlayerLeftMsg& m) {
  m.player = ReadPlayer(r);
  return true;
}
bool ReadBody(ByteReader& r, MasterClientChangedMsg& m) {
  m.player = ReadPlayer(r);
  return true;
}
bool ReadBody(ByteReader& r, PlayerObjectMsg& m) {
  m.player = ReadPlayer(r);
  m.object = ReadObjectIdOrNone(r);
  return true;
}
bool ReadBody(ByteReader& r, AuthorityChangedMsg& m) {
  m.object = ReadObjectId(r);
  m.stateAuthority = ReadPlayer(r);
  return true;
}
bool ReadBody(ByteReader& r, SessionFlagsMsg& m) {
  m.isVisible = r.Bool();
  m.isOpen = r.Bool();
  return true;
}
bool ReadBody(ByteReader& r, PongMsg& m) {
  m.clientTimeMs = r.U32();
  m.tick = r.U32();
  return true;
}
bool ReadBody(ByteReader& r, PlayerRttsMsg& m) {
  const size_t count = r.Count8(kMaxRttEntries);
  m.players.reserve(count);
  for (size_t i = 0; i < count && r.Ok(); ++i) {
    PlayerRtt p;
    p.player = ReadPlayer(r);
    p.rttMs = r.U16();
    m.players.push_back(p);
  }
  return true;
}
bool ReadBody(ByteReader& r, StatusReplyMsg& m) {
  const size_t regions = r.Count8(kMaxRegions);
  size_t total = 0;
  size_t totalRooms = 0;
  for (size_t i = 0; i < regions && r.Ok(); ++i) {
    RegionStatus region;
    region.code = r.String8(kMaxRegionChars);
    const size_t sessions = r.Count16(kMaxStatusSessions);
    total += sessions;
    if (total > kMaxStatusSessions) r.Fail();
    for (size_t k = 0; k < sessions && r.Ok(); ++k) {
      SessionStatus s;
      s.name = r.String8(kMaxSessionNameBytes);
      s.isVisible = r.Bool();
      s.isOpen = r.Bool();
      s.players = r.U8();
      s.capacity = r.U8();
      s.downBytesPerSecond = r.U32();
      s.upBytesPerSecond = r.U32();
      region.sessions.push_back(std::move(s));
    }
    const size_t rooms = r.Count16(kMaxStatusRooms);
    totalRooms += rooms;
    if (totalRooms > kMaxStatusRooms) r.Fail();
    for (size_t k = 0; k < rooms && r.Ok(); ++k) {
      RoomListing room;
      room.name = r.String8(kMaxSessionNameBytes);
      if (room.name.empty()) r.Fail();
      room.players = r.U8();
      room.capacity = r.U8();
      room.address = r.String8(kMaxAddressChars);
      region.rooms.push_back(std::move(room));
    }
    m.regions.push_back(std::move(region));
  }
  m.draining = r.Bool();
  ServerFigures& f = m.server;
  f.sessions = r.U32();
  f.players = r.U32();
  f.connections = r.U32();
  for (uint64_t* v : {&f.datagramsIn, &f.datagramsOut, &f.bytesIn, &f.bytesOut, &f.droppedMalformed,
                      &f.droppedRateLimited, &f.droppedRefused, &f.closedForAbuse, &f.junkDropped, &f.connectsRefused,
                      &f.handshakesExpired, &f.drainsRefused, &f.directoryErrors})
    *v = r.U64();
  for (uint64_t& v : f.tickTimeCounts) v = r.U64();
  f.tickTimeSumMicros = r.U64();
  const uint8_t directory = r.U8();
  if (directory > static_cast<uint8_t>(DirectoryState::Lost)) r.Fail();
  m.directory = static_cast<DirectoryState>(directory);
  return true;
}
bool ReadBody(ByteReader& r, RedirectMsg& m) {
  m.address = r.String8(kMaxAddressChars);
  if (m.address.empty()) r.Fail();
  return true;
}
bool ReadBody(ByteReader& r, DrainRequestMsg& m) {
  m.token = r.String8(kMaxAdminTokenBytes);
  return true;
}
bool ReadBody(ByteReader& r, DrainReplyMsg& m) {
  const uint8_t v = r.U8();
  if (v > static_cast<uint8_t>(DrainResult::WrongToken)) r.Fail();
  m.result = static_cast<DrainResult>(v);
  return true;
}

template <class T>
std::optional<Message> DecodeAs(ByteReader& r) {
  T m;
  ReadBody(r, m);
  if (!r.Done()) return std::nullopt;
  return Message(std::move(m));
}

}  // namespace

MessageType MessageCodec::TypeOf(const Message& message) {
  return std::visit(
      [](const auto& m) -> MessageType {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, JoinRequestMsg>) return MessageType::JoinRequest;
        else if constexpr (std::is_same_v<T, LeaveMsg>) return MessageType::Leave;
        else if constexpr (std::is_same_v<T, RequestAuthorityMsg>) return MessageType::RequestAuthority;
        else if constexpr (std::is_same_v<T, SetPlayerObjectMsg>) return MessageType::SetPlayerObject;
        else if constexpr (std::is_same_v<T, SetSessionFlagsMsg>) return MessageType::SetSessionFlags;
        else if constexpr (std::is_same_v<T, PingMsg>) return MessageType::Ping;
        else if constexpr (std::is_same_v<T, StatusRequestMsg>) return MessageType::StatusRequest;
        else if constexpr (std::is_same_v<T, SpawnMsg>) return MessageType::Spawn;
        else if constexpr (std::is_same_v<T, DespawnMsg>) return MessageType::Despawn;
        else if constexpr (std::is_same_v<T, RpcMsg>) return MessageType::Rpc;
        else if constexpr (std::is_same_v<T, StateMsg>) return MessageType::State;
        else if constexpr (std::is_same_v<T, JoinAcceptedMsg>) return MessageType::JoinAccepted;
        else if constexpr (std::is_same_v<T, JoinRefusedMsg>) return MessageType::JoinRefused;
        else if constexpr (std::is_same_v<T, SceneObjectMsg>) return MessageType::SceneObject;
        else if constexpr (std::is_same_v<T, PlayerJoinedMsg>) return MessageType::PlayerJoined;
        else if constexpr (std::is_same_v<T, PlayerLeftMsg>) return MessageType::PlayerLeft;
        else if constexpr (std::is_same_v<T, MasterClientChangedMsg>) return MessageType::MasterClientChanged;
        else if constexpr (std::is_same_v<T, PlayerObjectMsg>) return MessageType::PlayerObject;
        else if constexpr (std::is_same_v<T, AuthorityChangedMsg>) return MessageType::AuthorityChanged;
        else if constexpr (std::is_same_v<T, SessionFlagsMsg>) return MessageType::SessionFlags;
        else if constexpr (std::is_same_v<T, PongMsg>) return MessageType::Pong;
        else if constexpr (std::is_same_v<T, PlayerRttsMsg>) return MessageType::PlayerRtts;
        else if constexpr (std::is_same_v<T, StatusReplyMsg>) return MessageType::StatusReply;
        else if constexpr (std::is_same_v<T, RedirectMsg>) return MessageType::Redirect;
        else if constexpr (std::is_same_v<T, DrainRequestMsg>) return MessageType::DrainRequest;
        else return MessageType::DrainReply;
      },
      message);
}

bool MessageCodec::IsUnreliable(MessageType type) {
  return type == MessageType::State || type == MessageType::Ping || type == MessageType::Pong ||
         type == MessageType::PlayerRtts;
}

void MessageCodec::Encode(const Message& message, std::vector<uint8_t>& out) {
  out.clear();
  ByteWriter w(out);
  const auto* join = std::get_if<JoinRequestMsg>(&message);
  w.U8(static_cast<uint8_t>(join && join->redirected ? MessageType::RedirectedJoin : TypeOf(message)));
  std::visit([&](const auto& m) { WriteBody(w, m); }, message);
}

std::vector<uint8_t> MessageCodec::Encode(const Message& message) {
  std::vector<uint8_t> out;
  Encode(message, out);
  return out;
}

size_t MessageCodec::EncodedSize(const ObjectState& object) {
  size_t n = kObjectHeaderMaxBytes;
  for (const StateBlock& b : object.blocks) n += 2 + 4 * b.words.size();
  return n;
}

bool MessageCodec::Decode(std::span<const uint8_t> bytes, Message& out) {
  if (IsStatePacket(bytes) && bytes.size() <= kMaxStatePacketBytes) {
    StateMsg* m = std::get_if<StateMsg>(&out);
    if (!m) m = &out.emplace<StateMsg>();
    ByteReader r(bytes.subspan(1));
    ReadBody(r, *m);
    return r.Done();
  }
  std::optional<Message> decoded = Decode(bytes);
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

std::optional<Message> MessageCodec::Decode(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxMessageBytes) return std::nullopt;
  ByteReader r(bytes.subspan(1));
  switch (static_cast<MessageType>(bytes[0])) {
    case MessageType::JoinRequest: return DecodeAs<JoinRequestMsg>(r);
    case MessageType::Leave: return DecodeAs<LeaveMsg>(r);
    case MessageType::RequestAuthority: return DecodeAs<RequestAuthorityMsg>(r);
    case MessageType::SetPlayerObject: return DecodeAs<SetPlayerObjectMsg>(r);
    case MessageType::SetSessionFlags: return DecodeAs<SetSessionFlagsMsg>(r);
    case MessageType::Ping: return DecodeAs<PingMsg>(r);
    case MessageType::StatusRequest: return DecodeAs<StatusRequestMsg>(r);
    case MessageType::Spawn: return DecodeAs<SpawnMsg>(r);
    case MessageType::Despawn: return DecodeAs<DespawnMsg>(r);
    case MessageType::Rpc: return DecodeAs<RpcMsg>(r);
    case MessageType::State:
      if (bytes.size() > kMaxStatePacketBytes) return std::nullopt;
      return DecodeAs<StateMsg>(r);
    case MessageType::JoinAccepted: return DecodeAs<JoinAcceptedMsg>(r);
    case MessageType::JoinRefused: return DecodeAs<JoinRefusedMsg>(r);
    case MessageType::SceneObject: return DecodeAs<SceneObjectMsg>(r);
    case MessageType::PlayerJoined: return DecodeAs<PlayerJoinedMsg>(r);
    case MessageType::PlayerLeft: return DecodeAs<PlayerLeftMsg>(r);
    case MessageType::MasterClientChanged: return DecodeAs<MasterClientChangedMsg>(r);
    case MessageType::PlayerObject: return DecodeAs<PlayerObjectMsg>(r);
    case MessageType::AuthorityChanged: return DecodeAs<AuthorityChangedMsg>(r);
    case MessageType::SessionFlags: return DecodeAs<SessionFlagsMsg>(r);
    case MessageType::Pong: return DecodeAs<PongMsg>(r);
    case MessageType::PlayerRtts: return DecodeAs<PlayerRttsMsg>(r);
    case MessageType::StatusReply: return DecodeAs<StatusReplyMsg>(r);
    case MessageType::Redirect: return DecodeAs<RedirectMsg>(r);
    case MessageType::RedirectedJoin: {
      std::optional<Message> m = DecodeAs<JoinRequestMsg>(r);
      if (m) std::get<JoinRequestMsg>(*m).redirected = true;
      return m;
    }
    case MessageType::DrainRequest: return DecodeAs<DrainRequestMsg>(r);
    case MessageType::DrainReply: return DecodeAs<DrainReplyMsg>(r);
  }
  return std::nullopt;  // unknown type byte
}

}  // namespace soccer
