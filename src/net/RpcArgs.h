#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/PlayerRef.h"
#include "net/protocol/ByteReader.h"
#include "net/protocol/ByteWriter.h"
#include "net/protocol/Limits.h"
#include "net/protocol/NetworkId.h"
#include "net/protocol/Vector3Codec.h"
#include "engine/core/Utf8.h"

namespace soccer {

class NetworkBehaviour;
class NetworkObject;
NetworkObject* ResolveNetworkObject(const NetworkBehaviour& behaviour, NetworkId id);
NetworkId IdOfNetworkObject(const NetworkObject* object);

// How one RPC argument of type T is written and read. Reads check their
// bounds through the reader; a bad argument fails the whole call.
template <class T, class Enable = void>
struct RpcArg;

template <>
struct RpcArg<bool> {
  static void Write(ByteWriter& w, bool v) { w.Bool(v); }
  static bool Read(ByteReader& r, const NetworkBehaviour&) { return r.Bool(); }
};
template <>
struct RpcArg<int32_t> {
  static void Write(ByteWriter& w, int32_t v) { w.I32(v); }
  static int32_t Read(ByteReader& r, const NetworkBehaviour&) { return r.I32(); }
};
template <>
struct RpcArg<uint8_t> {
  static void Write(ByteWriter& w, uint8_t v) { w.U8(v); }
  static uint8_t Read(ByteReader& r, const NetworkBehaviour&) { return r.U8(); }
};
template <>
struct RpcArg<float> {
  static void Write(ByteWriter& w, float v) { w.F32(v); }
  static float Read(ByteReader& r, const NetworkBehaviour&) { return r.F32(); }
};
template <>
struct RpcArg<Vector3> {
  static void Write(ByteWriter& w, const Vector3& v) { Vector3Codec::Write(w, v); }
  static Vector3 Read(ByteReader& r, const NetworkBehaviour&) { return Vector3Codec::Read(r); }
};
template <>
struct RpcArg<Quaternion> {
  static void Write(ByteWriter& w, const Quaternion& q) {
    w.F32(q.x);
    w.F32(q.y);
    w.F32(q.z);
    w.F32(q.w);
  }
  static Quaternion Read(ByteReader& r, const NetworkBehaviour&) {
    Quaternion q;
    q.x = r.F32();
    q.y = r.F32();
    q.z = r.F32();
    q.w = r.F32();
    return q;
  }
};
template <>
struct RpcArg<Color> {
  static void Write(ByteWriter& w, const Color& c) {
    w.F32(c.r);
    w.F32(c.g);
    w.F32(c.b);
    w.F32(c.a);
  }
  static Color Read(ByteReader& r, const NetworkBehaviour&) {
    Color c;
    c.r = r.F32();
    c.g = r.F32();
    c.b = r.F32();
    c.a = r.F32();
    return c;
  }
};
// Text travels as UTF-8 of at most kMaxRpcStringBytes bytes; longer text is
// cut at a character boundary by the sender.
template <>
struct RpcArg<std::string> {
  static void Write(ByteWriter& w, const std::string& s) {
    w.String16(Utf8::Truncate(s, netlimits::kMaxRpcStringBytes));
  }
  static std::string Read(ByteReader& r, const NetworkBehaviour&) {
    return r.String16(netlimits::kMaxRpcStringBytes);
  }
};
template <>
struct RpcArg<PlayerRef> {
  static void Write(ByteWriter& w, PlayerRef p) { w.I32(p.id); }
  static PlayerRef Read(ByteReader& r, const NetworkBehaviour&) {
    const int32_t id = r.I32();
    if (id < 0 || id > kMaxPlayerId) r.Fail();
    return PlayerRef(id);
  }
};
// An object travels as its id and arrives as the object this peer knows by
// it, or none.
template <>
struct RpcArg<NetworkObject*> {
  static void Write(ByteWriter& w, const NetworkObject* o) { w.U32(IdOfNetworkObject(o)); }
  static NetworkObject* Read(ByteReader& r, const NetworkBehaviour& b) {
    const NetworkId id = r.U32();
    return id == kNoNetworkId ? nullptr : ResolveNetworkObject(b, id);
  }
};
// Enums travel as int32.
template <class E>
struct RpcArg<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Write(ByteWriter& w, E v) { w.I32(static_cast<int32_t>(v)); }
  static E Read(ByteReader& r, const NetworkBehaviour&) { return static_cast<E>(r.I32()); }
};

}  // namespace soccer
