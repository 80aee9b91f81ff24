/*
 * Writes a message as a type byte followed by its fields, and parses such bytes under limits.
 * Encode picks the type byte, then std::visit hands the struct to its Fields overload with a
 * Writer over the caller's buffer. Decode lets the first byte select the struct, and ReadBody runs
 * the same Fields with a Reader. Failure is kept in the one ByteReader behind a body, so field
 * calls return nothing and the outcome is asked for once at the end. The order of calls in a
 * Fields function is the wire format, so moving one changes the protocol.
 */
#include "net/protocol/MessageCodec.h"

#include <concepts>
#include <string>
#include <type_traits>

#include "net/protocol/ByteReader.h"
#include "net/protocol/ByteWriter.h"
#include "net/protocol/Limits.h"
#include "net/protocol/Vector3Codec.h"

namespace soccer {

namespace {

using namespace netlimits;

// Each message is described once, by a Fields function that names its
// fields in wire order with their types and limits. The Writer walks a
// description putting the values out; the Reader walks the same one taking
// them in and failing on anything out of its limits. So a field cannot be
// added to one direction and forgotten in the other, and a check sits next
// to the field it guards.
//
// A check is a predicate on the value read (it may also tally what was read
// so far, for a bound over several fields). The Writer ignores checks, so
// writing costs nothing for them, and an encoder can still produce what a
// decoder refuses: a caller's fault, caught by the receiver.

// A message type: Is<JoinRequestMsg> takes both the message and a const one,
// so one description serves the Writer (const) and the Reader.
template <class T, class U>
concept Is = std::same_as<std::remove_const_t<T>, U>;

// The default check, for fields where any value of the type will do.
struct Any {
  constexpr bool operator()(const auto&) const { return true; }
};

// An object's tick is nearly always within a few ticks of the packet's, so it
// goes as a signed byte from it; kFarTick says the whole tick follows.
constexpr uint8_t kFarTick = 0x80;
// The range stops at -127 because -128 as a signed byte is 0x80, which is kFarTick. An offset of
// -3 goes as 0xFD, while -128 needs the long form.
constexpr bool IsNearTick(int32_t offset) { return offset >= -127 && offset <= 127; }

// Has the same method names and argument positions as Reader, so that a Fields function compiles
// against either. Limits and checks are accepted and left unnamed because only reading uses them.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : w_(out) {}
  static constexpr bool Ok() { return true; }

  template <class Check = Any>
  void U8(uint8_t v, Check = {}) { w_.U8(v); }
  template <class Check = Any>
  void U16(uint16_t v, Check = {}) { w_.U16(v); }
  template <class Check = Any>
  void U32(uint32_t v, Check = {}) { w_.U32(v); }
  void U64(uint64_t v) { w_.U64(v); }
  template <class Check = Any>
  void I32(int32_t v, Check = {}) { w_.I32(v); }
  void Bool(bool v) { w_.Bool(v); }
  template <class E>
  void Enum(E v, E, E) {
    w_.U8(static_cast<uint8_t>(v));
  }
  void Flags(uint8_t v, uint8_t) { w_.U8(v); }
  template <class Check = Any>
  void Text8(const std::string& s, size_t, Check = {}) { w_.String8(s); }
  // A count of `items` in one or two bytes, then each item as `item` puts it.
  template <class T, class Item, class Check = Any>
  void List8(const std::vector<T>& items, size_t, Item item, Check = {}) {
    // The count must fit a byte. The largest limit a Fields function gives List8 is 64, so any
    // list the Reader would accept does.
    w_.U8(static_cast<uint8_t>(items.size()));
    for (const T& x : items) item(x);
  }
  template <class T, class Item, class Check = Any>
  void List16(const std::vector<T>& items, size_t, Item item, Check = {}) {
    w_.U16(static_cast<uint16_t>(items.size()));
    for (const T& x : items) item(x);
  }
  // Words whose count the message gave earlier.
  void Words(const std::vector<uint32_t>& words, size_t) {
    // No count goes out here: the receiver works it out from the layout sent before. The vector
    // must therefore hold exactly layout.TotalWords() words, or the fields after it are read from
    // the wrong place.
    for (uint32_t v : words) w_.U32(v);
  }
  // A byte count of words, then the words.
  void Words8(const std::vector<uint32_t>& words, size_t) {
    w_.U8(static_cast<uint8_t>(words.size()));
    // The 0 only fills the limit argument, which the Writer ignores.
    Words(words, 0);
  }
  void Bytes16(const std::vector<uint8_t>& bytes, size_t) {
    w_.U16(static_cast<uint16_t>(bytes.size()));
    w_.Bytes(bytes);
  }
  void Position(const Vector3& v) { Vector3Codec::Write(w_, v); }
  void Rotation(const Quaternion& q) {
    w_.F32(q.x);
    w_.F32(q.y);
    w_.F32(q.z);
    w_.F32(q.w);
  }
  void TickFrom(uint32_t tick, uint32_t packetTick) {
    // Across the wrap, tick 5 against packet tick 0xFFFFFFFE gives 7, so it still takes the short
    // form.
    const int32_t offset = static_cast<int32_t>(tick - packetTick);  // wraps as the ticks do
    if (IsNearTick(offset)) {
      w_.U8(static_cast<uint8_t>(static_cast<int8_t>(offset)));
    } else {
      w_.U8(kFarTick);
      w_.U32(tick);
    }
  }

 private:
  ByteWriter w_;  // held, not referred to: one indirection less on every field
};

// Reads into what the message already holds, reusing its vectors; every
// count is bounded before anything is sized by it.
class Reader {
 public:
  explicit Reader(ByteReader& r) : r_(r) {}
  bool Ok() const { return r_.Ok(); }

  // Hands the value and its check to Take, as the other checked integer reads do.
  template <class Check = Any>
  void U8(uint8_t& v, Check check = {}) { Take(v, r_.U8(), check); }
  template <class Check = Any>
  void U16(uint16_t& v, Check check = {}) { Take(v, r_.U16(), check); }
  template <class Check = Any>
  void U32(uint32_t& v, Check check = {}) { Take(v, r_.U32(), check); }
  void U64(uint64_t& v) { v = r_.U64(); }
  template <class Check = Any>
  void I32(int32_t& v, Check check = {}) { Take(v, r_.I32(), check); }
  void Bool(bool& v) { v = r_.Bool(); }
  template <class E>
  void Enum(E& v, E lo, E hi) {
    // The raw byte is compared before it becomes an enum value. The test is a plain range, so it
    // suits enums whose values run without gaps from lo to hi.
    const uint8_t x = r_.U8();
    Require(x >= static_cast<uint8_t>(lo) && x <= static_cast<uint8_t>(hi));
    v = static_cast<E>(x);
  }
  // Any bit outside `known` fails the message. With known 0x03, the byte 0x05 leaves 0x04 after
  // masking and is refused.
  void Flags(uint8_t& v, uint8_t known) { U8(v, [known](uint8_t f) { return (f & ~known) == 0; }); }
  template <class Check = Any>
  void Text8(std::string& s, size_t maxBytes, Check check = {}) {
    s = r_.String8(maxBytes);
    Require(check(s));
  }
  // The check, if any, is on the count.
  template <class T, class Item, class Check = Any>
  void List8(std::vector<T>& items, size_t max, Item item, Check check = {}) {
    // Count8 has already bounded the count by max when Each gets it, so the check is for limits
    // beyond that, such as a total over several lists.
    Each(items, r_.Count8(max), item, check);
  }
  template <class T, class Item, class Check = Any>
  void List16(std::vector<T>& items, size_t max, Item item, Check check = {}) {
    Each(items, r_.Count16(max), item, check);
  }
  void Words(std::vector<uint32_t>& words, size_t count) {
    // All the bytes are asked for before the vector grows: 128 words need 512 bytes left.
    // Remaining() is 0 once the reader has failed, so a count from a bad layout cannot size the
    // vector either.
    if (r_.Remaining() < count * 4) {
      r_.Fail();
      words.clear();
      return;
    }
    words.resize(count);
    for (uint32_t& v : words) v = r_.U32();
  }
  void Words8(std::vector<uint32_t>& words, size_t max) { Words(words, r_.Count8(max)); }
  void Bytes16(std::vector<uint8_t>& bytes, size_t max) {
    const size_t n = r_.U16();
    Require(n <= max);
    // After a failure, including a length above max, this asks for zero bytes, so an oversized
    // length is never used.
    const auto in = r_.Bytes(Ok() ? n : 0);
    bytes.assign(in.begin(), in.end());
  }
  void Position(Vector3& v) { v = Vector3Codec::Read(r_, Vector3Codec::kMaxCoordinate); }
  void Rotation(Quaternion& q) {
    q.x = r_.F32();
    q.y = r_.F32();
    q.z = r_.F32();
    q.w = r_.F32();
    // The squared length need only be near 1, which leaves room for rounding but refuses an
    // all-zero quaternion, which has no direction to normalise. The value is stored as read, not
    // normalised, so its length may be anywhere from about 0.71 to 1.22.
    const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    Require(sq > 0.5f && sq < 1.5f);
  }
  void TickFrom(uint32_t& tick, uint32_t packetTick) {
    const uint8_t offset = r_.U8();
    if (offset == kFarTick) {
      tick = r_.U32();
      // Only ticks the short form cannot reach come in full: a message has one
      // encoding, so what is read is exactly what would be sent again.
      Require(!IsNearTick(static_cast<int32_t>(tick - packetTick)));
    } else {
      // The byte is sign-extended before the unsigned addition, which wraps: 0xFD is -3, and with
      // packet tick 2 the result is 0xFFFFFFFF, matching the subtraction in the Writer.
      tick = packetTick + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(offset)));
    }
  }

 private:
  // Can only set the failed state, never clear it, so a later good field does not hide an earlier
  // bad one.
  void Require(bool ok) {
    if (!ok) r_.Fail();
  }
  // Stores the value even when the check refuses it. That is harmless only because the whole
  // message is then rejected, so nothing may use a field before ReadBody has returned true.
  template <class V>
  void Take(V& v, V x, auto check) {
    Require(check(x));
    v = x;
  }
  template <class T>
  void Each(std::vector<T>& items, size_t n, auto item, auto check) {
    // The check runs before the resize, so a refused count allocates nothing.
    Require(check(n));
    // resize keeps the elements already there, along with the storage of vectors inside them,
    // which is what makes decoding into a kept StateMsg cheap. Old elements still hold old values
    // until `item` overwrites them, so `item` must read every field the wire carries.
    items.resize(Ok() ? n : 0);
    // Stops at the first bad item rather than running through the rest of the count on zeros.
    for (size_t i = 0; i < items.size() && Ok(); ++i) item(items[i]);
  }
  ByteReader& r_;
};

// --- checks ---

// None, or a possible player.
constexpr auto kPlayerOrNone = [](int32_t p) { return p >= 0 && p <= kMaxPlayerId; };
// Stricter than kPlayerOrNone in refusing 0. It guards localPlayer, since an accepted join must
// give the client a number.
constexpr auto kPlayer = [](int32_t p) { return p > 0 && p <= kMaxPlayerId; };
constexpr auto kAnyObject = [](NetworkId id) { return IsSceneObjectId(id) || IsValidSpawnedId(id); };
constexpr auto kObjectOrNone = [](NetworkId id) { return id == kNoNetworkId || kAnyObject(id); };
constexpr auto kSceneObject = [](NetworkId id) { return IsSceneObjectId(id); };
constexpr auto kSpawnedObject = [](NetworkId id) { return IsValidSpawnedId(id); };
constexpr auto kNotEmpty = [](const std::string& s) { return !s.empty(); };
// For indexes, where the limit itself is already out of range: with 16 blocks, 15 passes and 16
// does not. List limits differ in that a count equal to the limit is allowed.
template <size_t N>
constexpr auto kBelow = [](size_t v) { return v < N; };

// --- the messages ---

template <class Io>
void Fields(Io& io, Is<ObjectLayout> auto& layout) {
  // Tallies the words over all blocks through the reference the check captures. Four blocks of 128
  // reach 512 and pass; a fifth non-empty block fails although its own count is allowed. The
  // Writer never runs the check, so there the tally stays 0.
  size_t total = 0;
  io.List8(layout.blockWords, kMaxBlocksPerObject, [&](auto& words) {
    io.U8(words, [&total](uint8_t n) {
      total += n;
      return n <= kMaxWordsPerBlock && total <= kMaxWordsPerObject;
    });
  });
}

template <class Io>
void Fields(Io& io, Is<JoinRequestMsg> auto& m) {
  // Any magic and version decode here; comparing them with the constants in Limits.h is left to
  // whoever takes the message. The `redirected` member is not among the fields because the type
  // byte carries it.
  io.U32(m.magic);
  io.U16(m.protocolVersion);
  io.Text8(m.region, kMaxRegionChars);
  io.Text8(m.appVersion, kMaxAppVersionChars);
  io.I32(m.scene);
  io.Enum(m.mode, JoinMode::QuickMatch, JoinMode::Room);
  io.Text8(m.sessionName, kMaxSessionNameBytes);
  io.Bool(m.isVisible);
  io.Bool(m.isOpen);
  // Only 0 is refused. Values above kMaxPlayersPerSession still decode.
  io.U8(m.maxPlayers, [](uint8_t n) { return n > 0; });
  io.List16(m.sceneObjects, kMaxSceneObjects, [&](auto& d) {
    io.U32(d.id, kSceneObject);
    io.Flags(d.flags, objectflags::kKnown);
    // Each declared object starts a fresh word tally, so the per-object limit applies to each on
    // its own.
    Fields(io, d.layout);
  });
}
// With no fields, the message is its type byte alone, and a single byte after it makes decoding
// fail.
template <class Io>
void Fields(Io&, Is<LeaveMsg> auto&) {}
template <class Io>
void Fields(Io& io, Is<RequestAuthorityMsg> auto& m) {
  io.U32(m.object, kAnyObject);
}
template <class Io>
void Fields(Io& io, Is<SetPlayerObjectMsg> auto& m) {
  io.U32(m.object, kObjectOrNone);
}
template <class Io>
void Fields(Io& io, Is<SetSessionFlagsMsg> auto& m) {
  // 0x03 covers the two change bits, visible and open. Both booleans always travel, even when
  // `change` names one or neither.
  io.Flags(m.change, 0x03);
  io.Bool(m.isVisible);
  io.Bool(m.isOpen);
}
template <class Io>
void Fields(Io& io, Is<PingMsg> auto& m) {
  io.U32(m.clientTimeMs);
  io.U16(m.rttMs);
}
template <class Io>
void Fields(Io&, Is<StatusRequestMsg> auto&) {}
template <class Io>
void Fields(Io& io, Is<SpawnMsg> auto& m) {
  io.U32(m.object, kSpawnedObject);
  io.Text8(m.templateName, kMaxTemplateNameChars, kNotEmpty);
  io.Position(m.position);
  io.Rotation(m.rotation);
  io.I32(m.stateAuthority, kPlayerOrNone);
  io.I32(m.inputAuthority, kPlayerOrNone);
  io.Flags(m.flags, objectflags::kKnown);
  // The layout has to come before the words, because their count is taken from it: blocks of 3 and
  // 5 words mean the next 32 bytes are words.
  Fields(io, m.layout);
  io.Words(m.words, m.layout.TotalWords());
  io.U32(m.tick);
}
template <class Io>
void Fields(Io& io, Is<DespawnMsg> auto& m) {
  io.U32(m.object, kAnyObject);
}
template <class Io>
void Fields(Io& io, Is<RpcMsg> auto& m) {
  io.U32(m.object, kAnyObject);
  io.U8(m.behaviour, kBelow<kMaxBlocksPerObject>);
  io.U8(m.rpc, kBelow<kMaxRpcsPerBehaviour>);
  // Two bits can hold four targets but only 0 to 2 exist, so a target of 3 is refused: 0x06
  // passes, 0x03 and 0x07 do not, and 0x08 fails as an unknown bit.
  io.U8(m.flags, [](uint8_t f) {
    return (f & ~rpcflags::kKnown) == 0 && (f & rpcflags::kTargetMask) != rpcflags::kTargetMask;
  });
  io.I32(m.source, kPlayerOrNone);
  // The arguments stay raw bytes here; only their length is checked, so their content still has to
  // be validated by whatever unpacks them.
  io.Bytes16(m.args, kMaxRpcArgBytes);
}
// Takes the packet's tick as well, since the object's own tick is normally sent as an offset from
// it.
template <class Io>
void Fields(Io& io, Is<ObjectState> auto& o, uint32_t packetTick) {
  io.U32(o.object, kAnyObject);
  io.TickFrom(o.tick, packetTick);
  // One bit per block index already met, started afresh for each object. The range test comes
  // first in the check because shifting a 32-bit value by 32 or more is undefined.
  uint32_t seen = 0;
  io.List8(o.blocks, kMaxBlocksPerObject, [&](auto& b) {
    io.U8(b.block, [&seen](uint8_t block) {  // in range, and not the same block twice
      if (block >= kMaxBlocksPerObject || (seen & (1u << block))) return false;
      seen |= 1u << block;
      return true;
    });
    // A state packet carries no layout, so each block states its own word count. Whether that
    // count matches the object's real layout cannot be told here.
    io.Words8(b.words, kMaxWordsPerBlock);
  });
}
template <class Io>
void Fields(Io& io, Is<StateMsg> auto& m) {
  io.U16(m.seq);
  io.U16(m.ack);
  io.U32(m.ackBits);
  // Must stay ahead of the objects: the Reader needs this value to turn their tick offsets back
  // into ticks.
  io.U32(m.tick);
  io.List8(m.objects, kMaxObjectsPerStatePacket, [&](auto& o) { Fields(io, o, m.tick); });
}
template <class Io>
void Fields(Io& io, Is<JoinAcceptedMsg> auto& m) {
  io.I32(m.localPlayer, kPlayer);
  io.Text8(m.sessionName, kMaxSessionNameBytes);
  io.Text8(m.region, kMaxRegionChars);
  io.U8(m.maxPlayers);
  io.Bool(m.isVisible);
  io.Bool(m.isOpen);
  io.I32(m.masterClient, kPlayerOrNone);
  io.U32(m.tick);
  io.List8(m.players, kMaxPlayersPerSession, [&](auto& p) { io.I32(p, kPlayerOrNone); });
}
template <class Io>
void Fields(Io& io, Is<JoinRefusedMsg> auto& m) {
  // The bounds name the first and last enumerators. A reason added after ServerDraining is refused
  // by the decoder until the upper bound here moves too; the other Enum fields work the same way.
  io.Enum(m.reason, JoinRefusal::BadRequest, JoinRefusal::ServerDraining);
}
template <class Io>
void Fields(Io& io, Is<SceneObjectMsg> auto& m) {
  io.U32(m.object, kSceneObject);
  io.I32(m.stateAuthority, kPlayerOrNone);
  io.Flags(m.flags, objectflags::kKnown);
  Fields(io, m.layout);
  // Sized by the layout just read, as in a spawn.
  io.Words(m.words, m.layout.TotalWords());
  io.U32(m.tick);
}
template <class Io>
void Fields(Io& io, Is<PlayerJoinedMsg> auto& m) {
  io.I32(m.player, kPlayerOrNone);
}
template <class Io>
void Fields(Io& io, Is<PlayerLeftMsg> auto& m) {
  io.I32(m.player, kPlayerOrNone);
}
template <class Io>
void Fields(Io& io, Is<MasterClientChangedMsg> auto& m) {
  io.I32(m.player, kPlayerOrNone);
}
template <class Io>
void Fields(Io& io, Is<PlayerObjectMsg> auto& m) {
  io.I32(m.player, kPlayerOrNone);
  io.U32(m.object, kObjectOrNone);
}
template <class Io>
void Fields(Io& io, Is<AuthorityChangedMsg> auto& m) {
  io.U32(m.object, kAnyObject);
  io.I32(m.stateAuthority, kPlayerOrNone);
}
template <class Io>
void Fields(Io& io, Is<SessionFlagsMsg> auto& m) {
  io.Bool(m.isVisible);
  io.Bool(m.isOpen);
}
template <class Io>
void Fields(Io& io, Is<PongMsg> auto& m) {
  io.U32(m.clientTimeMs);
  io.U32(m.tick);
}
template <class Io>
void Fields(Io& io, Is<PlayerRttsMsg> auto& m) {
  io.List8(m.players, kMaxRttEntries, [&](auto& p) {
    io.I32(p.player, kPlayerOrNone);
    io.U16(p.rttMs);
  });
}
template <class Io>
void Fields(Io& io, Is<SessionStatus> auto& s) {
  io.Text8(s.name, kMaxSessionNameBytes);
  io.Bool(s.isVisible);
  io.Bool(s.isOpen);
  io.U8(s.players);
  io.U8(s.capacity);
  io.U32(s.downBytesPerSecond);
  io.U32(s.upBytesPerSecond);
}
template <class Io>
void Fields(Io& io, Is<RoomListing> auto& room) {
  // A listed room must have a name, unlike a SessionStatus, where it is empty for a private room.
  // The address may be empty, which means this server.
  io.Text8(room.name, kMaxSessionNameBytes, kNotEmpty);
  io.U8(room.players);
  io.U8(room.capacity);
  io.Text8(room.address, kMaxAddressChars);
}
// A comma fold runs left to right, so the order of the arguments is the order on the wire.
template <class Io, class... V>
void U64s(Io& io, V&... values) {
  (io.U64(values), ...);
}
template <class Io>
void Fields(Io& io, Is<ServerFigures> auto& f) {
  io.U32(f.sessions);
  io.U32(f.players);
  io.U32(f.connections);
  U64s(io, f.datagramsIn, f.datagramsOut, f.bytesIn, f.bytesOut, f.droppedMalformed, f.droppedRateLimited,
       f.droppedRefused, f.closedForAbuse, f.junkDropped, f.connectsRefused, f.handshakesExpired, f.drainsRefused,
       f.directoryErrors);
  // No count is sent. Both ends rely on kTickTimeBucketCount, now 11 (ten bounds and the overflow
  // bucket), so adding a bucket bound changes the wire format.
  for (auto& v : f.tickTimeCounts) io.U64(v);
  io.U64(f.tickTimeSumMicros);
}
template <class Io>
void Fields(Io& io, Is<StatusReplyMsg> auto& m) {
  // The bounds on sessions and rooms are over all regions together.
  size_t sessions = 0;
  // Declared outside the region loop, like `sessions`, so the tallies carry over from one region
  // to the next.
  size_t rooms = 0;
  const auto each = [&](auto& item) { Fields(io, item); };
  io.List8(m.regions, kMaxRegions, [&](auto& region) {
    io.Text8(region.code, kMaxRegionChars);
    // The limit given to List16 holds for one region, the check for the running sum: regions with
    // 700 and 400 sessions each pass the first, but the second brings the sum to 1100 and fails
    // before its list is sized.
    io.List16(region.sessions, kMaxStatusSessions, each, [&sessions](size_t n) {
      sessions += n;
      return sessions <= kMaxStatusSessions;
    });
    io.List16(region.rooms, kMaxStatusRooms, each, [&rooms](size_t n) {
      rooms += n;
      return rooms <= kMaxStatusRooms;
    });
  });
  // The order here differs from the struct, where `directory` comes before `draining`. The wire
  // follows these calls, not the declaration.
  io.Bool(m.draining);
  Fields(io, m.server);
  io.Enum(m.directory, DirectoryState::None, DirectoryState::Lost);
}
template <class Io>
void Fields(Io& io, Is<RedirectMsg> auto& m) {
  // A redirect without an address would leave the client nowhere to go, so an empty one is
  // refused.
  io.Text8(m.address, kMaxAddressChars, kNotEmpty);
}
template <class Io>
void Fields(Io& io, Is<DrainRequestMsg> auto& m) {
  io.Text8(m.token, kMaxAdminTokenBytes);
}
template <class Io>
void Fields(Io& io, Is<DrainReplyMsg> auto& m) {
  io.Enum(m.result, DrainResult::Accepted, DrainResult::WrongToken);
}

// Reads a whole body into `m`: true when it was good and nothing is left.
template <class T>
bool ReadBody(std::span<const uint8_t> body, T& m) {
  ByteReader r(body);
  Reader io(r);
  // The Reader refers to `r`, so both must live through the call. Fields runs to its end even
  // after a failure, with reads giving zero, and Done() then catches bad values, missing bytes and
  // leftover bytes together.
  Fields(io, m);
  return r.Done();
}

template <class T>
std::optional<Message> DecodeAs(std::span<const uint8_t> body) {
  // Starts from a fresh message, so members the wire does not carry keep their defaults and a
  // failed decode exposes nothing half-read.
  T m;
  if (!ReadBody(body, m)) return std::nullopt;
  return Message(std::move(m));
}

}  // namespace

// Maps the struct held by the variant to its type byte. A redirected join still gives JoinRequest
// here; Encode makes that distinction itself. The last branch has no test and stands for
// DrainReplyMsg, so a struct added to the variant without its own branch would be labelled
// DrainReply with no compile error.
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

// A type not named here counts as reliable, which is therefore what a new message gets by default.
bool MessageCodec::IsUnreliable(MessageType type) {
  return type == MessageType::State || type == MessageType::Ping || type == MessageType::Pong ||
         type == MessageType::PlayerRtts;
}

void MessageCodec::Encode(const Message& message, std::vector<uint8_t>& out) {
  // The writer appends, so old content must go first. clear() keeps the capacity, and a buffer
  // used again for the next message seldom needs to grow.
  out.clear();
  Writer io(out);
  // Null for anything but a join. A join with `redirected` set has the same body and differs only
  // in the type byte, which Decode turns back into the flag.
  const auto* join = std::get_if<JoinRequestMsg>(&message);
  io.U8(static_cast<uint8_t>(join && join->redirected ? MessageType::RedirectedJoin : TypeOf(message)));
  std::visit([&](const auto& m) { Fields(io, m); }, message);
}

std::vector<uint8_t> MessageCodec::Encode(const Message& message) {
  std::vector<uint8_t> out;
  Encode(message, out);
  return out;
}

// An upper bound, as the header is counted with its full tick. Blocks of 3 and 5 words give 10 +
// 14 + 22 = 46 bytes; with a near tick the entry really takes 42. The 2 per block is its index and
// its word count.
size_t MessageCodec::EncodedSize(const ObjectState& object) {
  size_t n = kObjectHeaderMaxBytes;
  for (const StateBlock& b : object.blocks) n += 2 + 4 * b.words.size();
  return n;
}

bool MessageCodec::Decode(std::span<const uint8_t> bytes, Message& out) {
  // A state packet over the size limit skips this path and is refused by the other Decode below.
  if (IsStatePacket(bytes) && bytes.size() <= kMaxStatePacketBytes) {
    StateMsg* m = std::get_if<StateMsg>(&out);
    // Replaces the held message only when it is of another type; otherwise its vectors stay for
    // reuse.
    if (!m) m = &out.emplace<StateMsg>();
    return ReadBody(bytes.subspan(1), *m);
  }
  std::optional<Message> decoded = Decode(bytes);
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

std::optional<Message> MessageCodec::Decode(std::span<const uint8_t> bytes) {
  // Size is settled before anything is parsed, and the empty case must go first because the type
  // byte is read next.
  if (bytes.empty() || bytes.size() > kMaxMessageBytes) return std::nullopt;
  const std::span<const uint8_t> r = bytes.subspan(1);
  // MessageType has a fixed underlying type, so casting any byte to it is well defined, and a
  // value without a case falls through to the end.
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
      // State packets have a tighter limit than other messages, so that one fits a datagram. The
      // overload that reuses a message applies the same limit.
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
    // The body is that of an ordinary join, and the flag comes from the type byte alone. It is set
    // only after a good decode, since there is no message to mark otherwise.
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
