#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/protocol/NetworkId.h"

namespace soccer {

// The messages between a client (a session runner) and the room server.
// One transport packet carries exactly one message: a type byte, then the
// body. docs/PROTOCOL.md describes every field; MessageCodec encodes and
// decodes them. Player numbers are int32 (0 = none), object ids NetworkId.
//
// Channels: State, Ping, Pong and PlayerRtts go on the unreliable sequenced
// channel; everything else on the reliable ordered one. A message that
// arrives on the wrong channel is dropped.

enum class MessageType : uint8_t {
  // client -> server
  JoinRequest = 1,
  Leave = 2,
  RequestAuthority = 3,
  SetPlayerObject = 4,
  SetSessionFlags = 5,
  Ping = 6,
  StatusRequest = 7,
  // both ways (the server relays them, filling in who sent them)
  Spawn = 16,
  Despawn = 17,
  Rpc = 18,
  State = 19,
  // server -> client
  JoinAccepted = 32,
  JoinRefused = 33,
  SceneObject = 34,
  PlayerJoined = 35,
  PlayerLeft = 36,
  MasterClientChanged = 37,
  PlayerObject = 38,
  AuthorityChanged = 39,
  SessionFlags = 40,
  Pong = 41,
  PlayerRtts = 42,
  StatusReply = 43,
  // fleet routing
  Redirect = 44,       // server -> client: this join is served at another address
  RedirectedJoin = 45, // client -> server: a JoinRequest body, sent after a redirect
  // operator -> server and back
  DrainRequest = 48,
  DrainReply = 49,
};

enum class JoinMode : uint8_t {
  QuickMatch = 0,  // any visible, open session of the region with room, else a new one
  Room = 1,        // the session of this name in the region, created if missing
};

// Why the server turned a join down.
enum class JoinRefusal : uint8_t {
  BadRequest = 1,          // malformed or out-of-range join
  ProtocolMismatch = 2,
  InvalidRegion = 3,
  GameIsFull = 4,
  GameClosed = 5,
  IncompatibleConfiguration = 6,  // same name, other application version or scene
  ServerFull = 7,
  AlreadyJoined = 8,
  // The join would make a new session, and the server cannot reach the
  // fleet's directory to claim its name or place it.
  DirectoryUnavailable = 9,
  ServerDraining = 10,      // the server is being drained: it takes no new sessions
};

// Flags of a network object the server needs to know.
namespace objectflags {
constexpr uint8_t kAllowStateAuthorityOverride = 1;  // others may request its state authority
constexpr uint8_t kMasterClientObject = 2;           // its authority follows the master client
constexpr uint8_t kKnown = kAllowStateAuthorityOverride | kMasterClientObject;
}  // namespace objectflags

// How an object's words split into blocks, one per network behaviour, in
// the order the behaviours sit on the object. Each entry is a word count.
struct ObjectLayout {
  std::vector<uint8_t> blockWords;
  size_t TotalWords() const {
    size_t n = 0;
    for (uint8_t w : blockWords) n += w;
    return n;
  }
  bool operator==(const ObjectLayout&) const = default;
};

struct SceneObjectDecl {
  NetworkId id = 0;  // a scene id (1 … 0xFFFF)
  uint8_t flags = 0;
  ObjectLayout layout;
};

struct JoinRequestMsg {
  uint32_t magic = 0;
  uint16_t protocolVersion = 0;
  std::string region;
  std::string appVersion;
  int32_t scene = 0;  // build index; sessions only mix peers of one scene
  JoinMode mode = JoinMode::QuickMatch;
  // Room: the room's name. QuickMatch: the name to give a session this
  // join creates (the client generates it).
  std::string sessionName;
  bool isVisible = true;
  bool isOpen = true;
  uint8_t maxPlayers = 0;
  std::vector<SceneObjectDecl> sceneObjects;
  // Sent on by another server of the fleet (type RedirectedJoin on the
  // wire): never redirected again, so a stale directory cannot bounce a
  // player between servers.
  bool redirected = false;
};

struct LeaveMsg {};
struct RequestAuthorityMsg {
  NetworkId object = 0;
};
struct SetPlayerObjectMsg {
  NetworkId object = 0;  // 0 clears
};
// Changes only the flags named in `change` (bit 0 visible, bit 1 open), so
// two quick calls cannot undo each other.
struct SetSessionFlagsMsg {
  uint8_t change = 0;
  bool isVisible = true;
  bool isOpen = true;
};
struct PingMsg {
  uint32_t clientTimeMs = 0;
  uint16_t rttMs = 0xFFFF;  // the client's latest round trip, 0xFFFF while unknown
};
struct StatusRequestMsg {};

struct SpawnMsg {
  NetworkId object = 0;
  std::string templateName;
  Vector3 position;
  Quaternion rotation;
  int32_t stateAuthority = 0;  // from a client: must be the sender
  int32_t inputAuthority = 0;
  uint8_t flags = 0;
  ObjectLayout layout;
  std::vector<uint32_t> words;  // layout.TotalWords() of them
  uint32_t tick = 0;            // the state authority's tick the words are from
};
struct DespawnMsg {
  NetworkId object = 0;
};

namespace rpcflags {
constexpr uint8_t kTargetMask = 0x03;  // RpcTargets: 0 all, 1 state authority, 2 input authority
constexpr uint8_t kSourceStateAuthority = 0x04;  // only the object's state authority may send it
constexpr uint8_t kKnown = kTargetMask | kSourceStateAuthority;
}  // namespace rpcflags

struct RpcMsg {
  NetworkId object = 0;
  uint8_t behaviour = 0;  // index of the behaviour on the object
  uint8_t rpc = 0;        // index in that behaviour's RPC table
  uint8_t flags = 0;
  int32_t source = 0;     // filled in by the server
  std::vector<uint8_t> args;
};

// Words of one behaviour of one object, as of `tick` of its state authority.
struct StateBlock {
  uint8_t block = 0;
  std::vector<uint32_t> words;
};
struct ObjectState {
  NetworkId object = 0;
  uint32_t tick = 0;  // the state authority's tick these words are from
  std::vector<StateBlock> blocks;
};
// Unreliable. seq numbers this direction's state packets; ack and ackBits
// acknowledge the other direction's: ack is the newest sequence seen, and bit i
// of ackBits says packet ack − i arrived and was taken.
struct StateMsg {
  uint16_t seq = 0;
  uint16_t ack = 0;
  uint32_t ackBits = 0;
  uint32_t tick = 0;
  std::vector<ObjectState> objects;
};

struct JoinAcceptedMsg {
  int32_t localPlayer = 0;
  std::string sessionName;
  std::string region;
  uint8_t maxPlayers = 0;
  bool isVisible = true;
  bool isOpen = true;
  int32_t masterClient = 0;
  uint32_t tick = 0;             // the session's tick when this was sent
  std::vector<int32_t> players;  // in join order, the new player last
};
struct JoinRefusedMsg {
  JoinRefusal reason = JoinRefusal::BadRequest;
};
// Sent before JoinAccepted, one per scene object the session knows.
struct SceneObjectMsg {
  NetworkId object = 0;
  int32_t stateAuthority = 0;
  uint8_t flags = 0;
  ObjectLayout layout;
  std::vector<uint32_t> words;
  uint32_t tick = 0;
};
struct PlayerJoinedMsg {
  int32_t player = 0;
};
struct PlayerLeftMsg {
  int32_t player = 0;
};
struct MasterClientChangedMsg {
  int32_t player = 0;
};
struct PlayerObjectMsg {
  int32_t player = 0;
  NetworkId object = 0;
};
struct AuthorityChangedMsg {
  NetworkId object = 0;
  int32_t stateAuthority = 0;
};
struct SessionFlagsMsg {
  bool isVisible = true;
  bool isOpen = true;
};
struct PongMsg {
  uint32_t clientTimeMs = 0;  // echoed from the ping
  uint32_t tick = 0;
};
struct PlayerRtt {
  int32_t player = 0;
  uint16_t rttMs = 0xFFFF;
};
struct PlayerRttsMsg {
  std::vector<PlayerRtt> players;
};
struct SessionStatus {
  std::string name;
  bool isVisible = true;
  bool isOpen = true;
  uint8_t players = 0;
  uint8_t capacity = 0;
  // Message bytes a second, averaged over the session's players, in the last
  // full second: down is what the server sent each, up what each sent it.
  uint32_t downBytesPerSecond = 0;
  uint32_t upBytesPerSecond = 0;
};
// An open public room a player may pick from a list: on this server, or on
// another server of the fleet (address is where to join it, empty for this one).
struct RoomListing {
  std::string name;
  uint8_t players = 0;
  uint8_t capacity = 0;
  std::string address;
};
struct RegionStatus {
  std::string code;
  // This server's sessions. A private room's name is its code, so private
  // rooms are listed with an empty name.
  std::vector<SessionStatus> sessions;
  std::vector<RoomListing> rooms;
};
enum class DirectoryState : uint8_t {
  None = 0,       // a server on its own
  Connected = 1,  // in a fleet, its directory reachable
  Lost = 2,       // in a fleet, its directory unreachable: no new sessions
};
// Upper bounds, in seconds, of the tick time histogram's buckets; a last
// bucket takes everything above.
inline constexpr double kTickTimeBuckets[] = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1};
inline constexpr size_t kTickTimeBucketCount = sizeof kTickTimeBuckets / sizeof kTickTimeBuckets[0] + 1;

// The server's own counters since it started, for `status` and /metrics.
struct ServerFigures {
  uint32_t sessions = 0;
  uint32_t players = 0;
  uint32_t connections = 0;
  uint64_t datagramsIn = 0;  // transport packets, one message each
  uint64_t datagramsOut = 0;
  uint64_t bytesIn = 0;  // on the wire, the transport's headers included
  uint64_t bytesOut = 0;
  uint64_t droppedMalformed = 0;
  uint64_t droppedRateLimited = 0;
  uint64_t droppedRefused = 0;
  uint64_t closedForAbuse = 0;
  uint64_t junkDropped = 0;        // datagrams the transport turned away unparsed
  uint64_t connectsRefused = 0;    // handshakes without a good cookie or over a limit
  uint64_t handshakesExpired = 0;  // half-open handshakes given up on
  uint64_t drainsRefused = 0;      // drain requests without the right admin token
  uint64_t directoryErrors = 0;
  // Tick time: per bucket (not cumulative), then the sum in microseconds.
  uint64_t tickTimeCounts[kTickTimeBucketCount] = {};
  uint64_t tickTimeSumMicros = 0;
  bool operator==(const ServerFigures&) const = default;
};

struct StatusReplyMsg {
  std::vector<RegionStatus> regions;
  DirectoryState directory = DirectoryState::None;
  bool draining = false;
  ServerFigures server;
};
// The answer to a join that another server of the fleet serves.
struct RedirectMsg {
  std::string address;  // host:port, as that server's operator published it
};

// An operator's request to drain the server, with its admin token.
struct DrainRequestMsg {
  std::string token;
};
enum class DrainResult : uint8_t {
  Accepted = 0,
  NoAdminToken = 1,  // the server takes no drains over the wire
  WrongToken = 2,
};
struct DrainReplyMsg {
  DrainResult result = DrainResult::Accepted;
};

using Message = std::variant<JoinRequestMsg, LeaveMsg, RequestAuthorityMsg, SetPlayerObjectMsg, SetSessionFlagsMsg,
                             PingMsg, StatusRequestMsg, SpawnMsg, DespawnMsg, RpcMsg, StateMsg, JoinAcceptedMsg,
                             JoinRefusedMsg, SceneObjectMsg, PlayerJoinedMsg, PlayerLeftMsg, MasterClientChangedMsg,
                             PlayerObjectMsg, AuthorityChangedMsg, SessionFlagsMsg, PongMsg, PlayerRttsMsg,
                             StatusReplyMsg, RedirectMsg, DrainRequestMsg, DrainReplyMsg>;

}  // namespace soccer
