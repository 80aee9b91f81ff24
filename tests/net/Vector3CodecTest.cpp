#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "net/NetworkBehaviour.h"
#include "net/NetworkedCodec.h"
#include "net/RpcMethod.h"
#include "net/protocol/ByteReader.h"
#include "net/protocol/ByteWriter.h"
#include "net/protocol/MessageCodec.h"

namespace soccer {
namespace {

// Takes a vector and a number by RPC, as the footballer's teleport does.
class Target : public NetworkBehaviour {
 public:
  void RPC_Place(Vector3 at, int32_t tag, RpcInfo) {
    placed = at;
    lastTag = tag;
    ++calls;
  }
  Vector3 placed;
  int32_t lastTag = 0;
  int calls = 0;
};
constexpr RpcMethod kPlace = MakeRpc<&Target::RPC_Place>("RPC_Place", RpcSources::All, RpcTargets::All);

SpawnMsg SpawnAt(const Vector3& at) {
  SpawnMsg m;
  m.object = MakeSpawnedId(2, 1);
  m.templateName = "Ball";
  m.position = at;
  m.rotation = Quaternion::Identity();
  m.stateAuthority = 2;
  return m;
}

std::vector<uint8_t> FloatBytes(const Vector3& v) {
  ByteWriter w;
  w.F32(v.x);
  w.F32(v.y);
  w.F32(v.z);
  return w.Take();
}

bool SameBits(const Vector3& a, const Vector3& b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// A vector from a peer comes in a spawn (a position in the stadium), as an
// RPC argument or in a networked property's words (any finite vector).
// Whatever way it comes, a component that is no finite number is refused.
TEST(Vector3Codec, EveryPathJudgesAVectorFromAPeerAlike) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float pastEdge = std::nextafter(100000.0f, inf);
  struct Case {
    const char* what;
    Vector3 v;
    bool finite;
    bool inStadium;
  };
  const std::vector<Case> cases = {
      {"an ordinary point", {1.5f, -2.0f, 30000.0f}, true, true},
      {"the edge of the stadium's bounds", {100000.0f, -100000.0f, 0.0f}, true, true},
      {"just past the edge", {0.0f, 0.0f, -pastEdge}, true, false},
      {"a huge force", {1e30f, 0.0f, -3e38f}, true, false},
      {"NaN in y", {0.0f, nan, 0.0f}, false, false},
      {"infinity in z", {0.0f, 0.0f, inf}, false, false},
      {"minus infinity in x", {-inf, 0.0f, 0.0f}, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<Message> spawn = MessageCodec::Decode(MessageCodec::Encode(SpawnAt(c.v)));
    EXPECT_EQ(spawn.has_value(), c.inStadium) << c.what << ": spawn";
    if (spawn) {
      EXPECT_TRUE(SameBits(std::get<SpawnMsg>(*spawn).position, c.v)) << c.what;
    }

    Target target;
    std::vector<uint8_t> args = FloatBytes(c.v);
    ByteWriter(args).I32(77);
    ByteReader r(args);
    EXPECT_EQ(kPlace.invoke(target, r, RpcInfo{}), c.finite) << c.what << ": RPC";
    EXPECT_EQ(target.calls, c.finite ? 1 : 0) << c.what;
    if (c.finite) {
      EXPECT_TRUE(SameBits(target.placed, c.v)) << c.what;
      EXPECT_EQ(target.lastTag, 77) << c.what << ": the argument after the vector";
    }

    const uint32_t words[3] = {std::bit_cast<uint32_t>(c.v.x), std::bit_cast<uint32_t>(c.v.y),
                               std::bit_cast<uint32_t>(c.v.z)};
    const Vector3 property = NetworkedCodec<Vector3>::Read(words, target);
    EXPECT_TRUE(SameBits(property, c.finite ? c.v : Vector3{})) << c.what << ": networked property";
  }
}

// The three paths put the same bytes out: x, y, z as little-endian floats.
TEST(Vector3Codec, AVectorGoesOutAsThreeLittleEndianFloatsOnEveryPath) {
  const Vector3 v{1.0f, -2.0f, 0.5f};
  const std::vector<uint8_t> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F};

  const std::vector<uint8_t> spawn = MessageCodec::Encode(SpawnAt(v));
  const size_t at = 1 + 4 + 1 + 4;  // type, id, the name's length and its four bytes
  ASSERT_GE(spawn.size(), at + 12);
  EXPECT_EQ(std::vector<uint8_t>(spawn.begin() + at, spawn.begin() + at + 12), expected);

  ByteWriter rpc;
  RpcArg<Vector3>::Write(rpc, v);
  EXPECT_EQ(rpc.Data(), expected);

  uint32_t words[3] = {};
  NetworkedCodec<Vector3>::Write(words, v);
  ByteWriter state;
  for (uint32_t w : words) state.U32(w);
  EXPECT_EQ(state.Data(), expected);
}

}  // namespace
}  // namespace soccer
