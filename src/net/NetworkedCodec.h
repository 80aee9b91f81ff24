#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/NetworkString.h"
#include "net/PlayerRef.h"
#include "net/protocol/NetworkId.h"
#include "net/protocol/Vector3Codec.h"

namespace soccer {

class NetworkBehaviour;
class NetworkObject;
// Resolves an object reference word on the behaviour's runner (NetworkBehaviour.cpp).
NetworkObject* ResolveNetworkObject(const NetworkBehaviour& behaviour, NetworkId id);
NetworkId IdOfNetworkObject(const NetworkObject* object);

// How a networked property's value lies in its words. Every type takes a
// fixed number of 32-bit words.
template <class T, class Enable = void>
struct NetworkedCodec;

template <>
struct NetworkedCodec<int32_t> {
  static constexpr int kWords = 1;
  static int32_t Read(std::span<const uint32_t> w, const NetworkBehaviour&) { return static_cast<int32_t>(w[0]); }
  static void Write(std::span<uint32_t> w, int32_t v) { w[0] = static_cast<uint32_t>(v); }
};

template <>
struct NetworkedCodec<float> {
  static constexpr int kWords = 1;
  static float Read(std::span<const uint32_t> w, const NetworkBehaviour&) { return std::bit_cast<float>(w[0]); }
  static void Write(std::span<uint32_t> w, float v) { w[0] = std::bit_cast<uint32_t>(v); }
};

template <>
struct NetworkedCodec<bool> {
  static constexpr int kWords = 1;
  static bool Read(std::span<const uint32_t> w, const NetworkBehaviour&) { return w[0] != 0; }
  static void Write(std::span<uint32_t> w, bool v) { w[0] = v ? 1u : 0u; }
};

// Enums replicate as their int32 value.
template <class E>
struct NetworkedCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr int kWords = 1;
  static E Read(std::span<const uint32_t> w, const NetworkBehaviour&) {
    return static_cast<E>(static_cast<int32_t>(w[0]));
  }
  static void Write(std::span<uint32_t> w, E v) { w[0] = static_cast<uint32_t>(static_cast<int32_t>(v)); }
};

template <>
struct NetworkedCodec<PlayerRef> {
  static constexpr int kWords = 1;
  static PlayerRef Read(std::span<const uint32_t> w, const NetworkBehaviour&) {
    return PlayerRef(static_cast<int32_t>(w[0]));
  }
  static void Write(std::span<uint32_t> w, PlayerRef v) { w[0] = static_cast<uint32_t>(v.id); }
};

// A vector whose words are no finite numbers (only a faulty or hostile peer
// sends such) reads as zero.
template <>
struct NetworkedCodec<Vector3> {
  static constexpr int kWords = Vector3Codec::kWords;
  static Vector3 Read(std::span<const uint32_t> w, const NetworkBehaviour&) {
    Vector3 v;
    Vector3Codec::FromWords(w, v);
    return v;
  }
  static void Write(std::span<uint32_t> w, const Vector3& v) { Vector3Codec::ToWords(v, w); }
};

template <>
struct NetworkedCodec<Quaternion> {
  static constexpr int kWords = 4;
  static Quaternion Read(std::span<const uint32_t> w, const NetworkBehaviour&) {
    return {std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2]),
            std::bit_cast<float>(w[3])};
  }
  static void Write(std::span<uint32_t> w, const Quaternion& q) {
    w[0] = std::bit_cast<uint32_t>(q.x);
    w[1] = std::bit_cast<uint32_t>(q.y);
    w[2] = std::bit_cast<uint32_t>(q.z);
    w[3] = std::bit_cast<uint32_t>(q.w);
  }
};

// A colour is four floats: r, g, b, a.
template <>
struct NetworkedCodec<Color> {
  static constexpr int kWords = 4;
  static Color Read(std::span<const uint32_t> w, const NetworkBehaviour&) {
    return {std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2]),
            std::bit_cast<float>(w[3])};
  }
  static void Write(std::span<uint32_t> w, const Color& c) {
    w[0] = std::bit_cast<uint32_t>(c.r);
    w[1] = std::bit_cast<uint32_t>(c.g);
    w[2] = std::bit_cast<uint32_t>(c.b);
    w[3] = std::bit_cast<uint32_t>(c.a);
  }
};

// An object reference is the object's id; it reads back as the object this
// peer knows by that id, or none.
template <>
struct NetworkedCodec<NetworkObject*> {
  static constexpr int kWords = 1;
  static NetworkObject* Read(std::span<const uint32_t> w, const NetworkBehaviour& b) {
    return w[0] == kNoNetworkId ? nullptr : ResolveNetworkObject(b, w[0]);
  }
  static void Write(std::span<uint32_t> w, const NetworkObject* o) { w[0] = IdOfNetworkObject(o); }
};

// Text: a length word, then N words of one character each. A length out of
// range from a peer reads as N; a word that is no character reads as U+FFFD.
template <size_t N>
struct NetworkedCodec<NetworkString<N>> {
  static constexpr int kWords = static_cast<int>(N) + 1;
  static NetworkString<N> Read(std::span<const uint32_t> w, const NetworkBehaviour&) {
    const size_t length = w[0] > N ? N : w[0];
    std::string text;
    for (size_t i = 0; i < length; ++i) Utf8::Append(text, w[1 + i]);
    return NetworkString<N>(text);
  }
  static void Write(std::span<uint32_t> w, const NetworkString<N>& s) {
    const auto cps = Utf8::Decode(s.Value(), N);
    w[0] = static_cast<uint32_t>(cps.size());
    for (size_t i = 0; i < N; ++i) w[1 + i] = i < cps.size() ? cps[i] : 0u;
  }
};

}  // namespace soccer
