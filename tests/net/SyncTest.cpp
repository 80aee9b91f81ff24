/*
 * Two peers share one session over a delayed, jittery link, and the tests set peer 0, which starts
 * with state authority over the ball, against peer 1, which follows it from the network. The
 * fixture builds the same pitch in each peer's world, starts the peer, and steps the net until
 * playback has settled. A test then drives the authority's body or controller, steps again and
 * reads the other peer's copy. Two tests need no link: one round-trips the packed number formats,
 * the other feeds an interpolation buffer with made-up arrivals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NetHarness.h"
#include "engine/math/Mathf.h"
#include "engine/random/Random.h"
#include "net/sync/CharacterControllerSync.h"
#include "net/sync/Quantize.h"
#include "net/sync/RigidbodySync.h"
#include "physics/BoxCollider.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace soccer::nettest {
namespace {

// A floor, a ball with a synchronised body (scene id 2), and a footballer
// template with a synchronised character controller.
void BuildPitch(World& world) {
  GameObject& gm = world.CreateObject("GameManager");
  auto& gmObject = gm.AddComponent<NetworkObject>();
  gmObject.sceneId = 1;
  gmObject.isMasterClientObject = true;
  gm.AddComponent<GameManager>();
  GameObject& floor = world.CreateObject("Floor");
  // The box is 1 m thick, so a centre at -0.5 puts its top at y = 0. The ball's centre at 0.11,
  // its own radius, then starts it resting on the floor instead of dropping.
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>(Vector3(100, 1, 100));
  GameObject& ball = world.CreateObject("Ball");
  ball.transform().SetPosition({0, 0.11f, 0});
  ball.AddComponent<NetworkObject>().sceneId = 2;
  ball.AddComponent<SphereCollider>(0.11f);
  ball.AddComponent<Rigidbody>(0.45f);
  ball.AddComponent<RigidbodySync>();
  // Registered in each peer's world, because BuildPitch runs once per peer. Spawn in the
  // footballer test asks for this template by name.
  world.templates().Register("Runner3D", [](World& w) -> GameObject& {
    GameObject& go = w.CreateObject("Runner3D");
    go.AddComponent<NetworkObject>();
    go.AddComponent<CharacterController>();
    go.AddComponent<CharacterControllerSync>();
    return go;
  });
}

class Sync : public ::testing::Test {
 protected:
  void SetUp() override {
    net.network().SetConditions({0.03, 0.02, 0.0, 0.0});  // 30 ms and some jitter each way
    for (int i = 0; i < 2; ++i) {
      net.AddPeer(BuildPitch);
      ASSERT_TRUE(net.Start(i, NetHarness::Shared("pitch")).ok);
    }
    net.Step(60);  // the buffers learn the link
  }
  // Finds by type, so it means the ball only while BuildPitch makes a single RigidbodySync. The
  // result is dereferenced unchecked.
  RigidbodySync& Ball(size_t i) { return *net.world(i).FindObjectOfType<RigidbodySync>(); }
  Rigidbody& Body(size_t i) { return *Ball(i).Body(); }
  NetHarness net;
};

TEST_F(Sync, TheBallFollowsItsAuthoritySmoothly) {
  ASSERT_TRUE(Ball(0).HasStateAuthority());
  Body(0).SetVelocity({6, 0, 2});  // rolled along the floor
  std::vector<Vector3> seen;
  for (int f = 0; f < 90; ++f) {
    net.Step();
    seen.push_back(Body(1).Position());
  }
  EXPECT_TRUE(Body(1).IsKinematic()) << "a proxy is moved by the network only";
  EXPECT_FALSE(Body(0).IsKinematic());
  // Smooth: no frame moves the proxy much more than the ball travels in one.
  float largest = 0.0f;
  for (size_t i = 1; i < seen.size(); ++i) largest = std::max(largest, Vector3::Distance(seen[i], seen[i - 1]));
  // The ball's speed is √(6² + 2²) ≈ 6.3 m/s, rounded up to 6.5. That is about 0.11 m a frame, and
  // twice that is allowed for uneven playback.
  EXPECT_LT(largest, 6.5f / 60.0f * 2.0f);
  // A little behind the authority, with its velocity.
  const float behind = Vector3::Distance(Body(0).Position(), Body(1).Position());
  EXPECT_GT(behind, 0.0f);
  EXPECT_LT(behind, 1.0f);
  EXPECT_NEAR(Body(1).Velocity().x, Body(0).Velocity().x, 0.5f);
  // At rest, the proxy ends where the ball is.
  Body(0).SetVelocity({0, 0, 0});
  // The spin has to go as well: a ball still turning on the floor would be driven off again by
  // friction.
  Body(0).SetAngularVelocity({0, 0, 0});
  net.Step(60);
  EXPECT_LT(Vector3::Distance(Body(0).Position(), Body(1).Position()), 0.01f);
}

TEST_F(Sync, ANewAuthorityPicksTheBallUpInFlight) {
  Body(0).SetVelocity({0, 0, 8});
  net.Step(20);
  Ball(1).Object()->RequestStateAuthority();
  Vector3 before, shown;
  ASSERT_TRUE(net.StepUntil([&] {
    // Each side is recorded only while it still has its old role, so both variables keep the last
    // velocity from before the change. The wait ends when both peers agree on the new holder, not
    // when the first of them does.
    if (Ball(0).HasStateAuthority()) before = Body(0).Velocity();
    if (!Ball(1).HasStateAuthority()) shown = Body(1).Velocity();
    return Ball(1).HasStateAuthority() && !Ball(0).HasStateAuthority();
  }));
  EXPECT_FALSE(Body(1).IsKinematic()) << "simulated here now";
  EXPECT_GT(before.z, 3.0f);
  // The ball slows as it rolls. The new holder goes on from the newest state
  // it had: newer than the one it was showing (played back a little late),
  // no newer than the old holder's last.
  EXPECT_LE(Body(1).Velocity().z, shown.z + 0.05f) << "with the velocity it had";
  EXPECT_GE(Body(1).Velocity().z, before.z - 0.05f);
  EXPECT_TRUE(Body(0).IsKinematic()) << "the old authority follows now";
  net.Step(40);
  EXPECT_LT(Vector3::Distance(Body(0).Position(), Body(1).Position()), 1.0f);
  EXPECT_GT(Body(0).Position().z, 2.0f) << "it kept rolling across the hand-off";
}

TEST_F(Sync, AKinematicFlagTravelsToo) {
  Body(0).SetKinematic(true);
  // Gravity does not move a kinematic body, so the ball hangs at 1 m and the other peer can be
  // checked against a fixed point.
  Body(0).SetPosition({3, 1, 3});
  net.Step(30);
  // This reads the flag on the sync component, not the body: a proxy's body is kinematic whatever
  // the authority's is. Only after the hand-off below does the body itself show that the flag was
  // taken over.
  EXPECT_TRUE(Ball(1).kinematic);
  EXPECT_LT(Vector3::Distance(Body(1).Position(), Vector3(3, 1, 3)), 0.01f);
  Ball(1).Object()->RequestStateAuthority();
  ASSERT_TRUE(net.StepUntil([&] { return Ball(1).HasStateAuthority(); }));
  EXPECT_TRUE(Body(1).IsKinematic()) << "held, as it was held by the authority";
}

TEST_F(Sync, AFootballerGlidesOnOtherPeersAndTurnsTheShortWay) {
  NetworkObject* mine = net.runner(0).Spawn("Runner3D", {0, 0, 0}, Quaternion::Identity(), net.runner(0).LocalPlayer());
  ASSERT_NE(mine, nullptr);
  // The two peers hold separate objects for one footballer, and the id is what finds peer 1's
  // copy.
  const NetworkId id = mine->Id();
  CharacterController& cc = *mine->GetComponent<CharacterController>();
  cc.SetLookRotation(0, 350);
  ASSERT_TRUE(net.StepUntil([&] { return net.runner(1).FindObject(id) != nullptr; }));
  CharacterController& theirs = *net.runner(1).FindObject(id)->GetComponent<CharacterController>();

  std::vector<float> yaws;
  std::vector<Vector3> seen;
  for (int f = 0; f < 60; ++f) {
    cc.Move({5, 0, 0}, 0.0f, 1.0f / 60.0f);
    // The yaw climbs one degree a frame through the wrap: 359 at f = 9, 0 at f = 10, 49 at the
    // end.
    cc.SetLookRotation(0, std::fmod(350.0f + f, 360.0f));
    net.Step();
    yaws.push_back(theirs.LookRotation().y);
    seen.push_back(theirs.Position());
  }
  // The owner only covers 350 up through 0 to 49, so this leaves about ten degrees at either end.
  // Blending 359 and 0 as plain numbers would give 179.5 halfway.
  for (float y : yaws) EXPECT_TRUE(y >= 340.0f || y <= 60.0f) << "never by way of 180°, got " << y;
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(Vector3::Distance(seen[i], seen[i - 1]), 5.0f / 60.0f * 2.0f);
  EXPECT_NEAR(theirs.RealVelocity().x, 5.0f, 0.5f);
  for (int f = 0; f < 30; ++f) {  // standing still, as an owner does: moves of zero
    cc.Move({0, 0, 0}, 0.0f, 1.0f / 60.0f);
    net.Step();
  }
  EXPECT_LT(Vector3::Distance(theirs.Position(), cc.Position()), 0.05f);
}

struct Scalar {
  float value = 0.0f;
  static Scalar Interpolate(const Scalar& a, const Scalar& b, float t) { return {a.value + (b.value - a.value) * t}; }
  // Holds the sample instead of projecting it, so a value past the newest tick delivered can never
  // come out of the buffer.
  static Scalar Extrapolate(const Scalar& s, float) { return s; }
};

// The packed words a pose travels in: within half a step of what was
// packed, clamped at the ends of the range, 0 for what is not a number.
TEST(Quantize, LengthsAnglesAndRotationsComeBackWithinTheirStep) {
  using namespace quantize;
  for (const float v : {0.0f, 0.11f, -0.11f, 52.5f, -34.0f, 255.9f, 1e-4f}) {
    EXPECT_NEAR(FromFixed16(Fixed16(v, kLinearStep), kLinearStep), v, kLinearStep / 2 + 1e-6f) << v;
  }
  // Both ends clamp to 32767 steps, which keeps the range symmetric. Infinity, below, is not
  // clamped but packs to 0 like NaN.
  EXPECT_NEAR(FromFixed16(Fixed16(1000.0f, kLinearStep), kLinearStep), 32767 * kLinearStep, 1e-6f) << "clamped";
  EXPECT_NEAR(FromFixed16(Fixed16(-1000.0f, kLinearStep), kLinearStep), -32767 * kLinearStep, 1e-6f);
  EXPECT_EQ(Fixed16(std::nanf(""), kLinearStep), 0);
  EXPECT_EQ(Fixed16(INFINITY, kLinearStep), 0);
  // The first value goes in the low half. It is negative so that sign bits spilling into the high
  // half would spoil the second value.
  const uint32_t pair = Pair(Fixed16(-1.5f, kLinearStep), Fixed16(2.25f, kLinearStep));
  EXPECT_FLOAT_EQ(FromFixed16(Low(pair), kLinearStep), -1.5f);
  EXPECT_FLOAT_EQ(FromFixed16(High(pair), kLinearStep), 2.25f);

  const float turn = 360.0f / 65536.0f;
  const std::pair<float, float> headings[] = {{0, 0}, {90, 90}, {359.999f, 0}, {-90, 270}, {725, 5}};
  // Compared round the circle: 359.999 and 0 are 0.001 degrees apart, though their plain
  // difference is nearly 360.
  for (const auto& [in, out] : headings)
    EXPECT_NEAR(Mathf::DeltaAngle(FromHeading16(Heading16(in)), out), 0.0f, turn) << in;

  Random random(3);
  for (int i = 0; i < 500; ++i) {
    Quaternion q(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                 random.Range(-1.0f, 1.0f));
    // Too short to normalise with any accuracy; the zero quaternion has its own check after the
    // loop.
    if (Quaternion::Dot(q, q) < 1e-3f) continue;
    q = q.Normalized();
    const Quaternion back = FromRotation32(Rotation32(q));
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the last division by two. The absolute value below is needed because q and -q are the same
    // rotation.
    const float withinQuarterDegree = std::cos(0.25f * 3.14159265f / 180.0f / 2.0f);
    EXPECT_GT(std::fabs(Quaternion::Dot(q, back)), withinQuarterDegree) << i;
  }
  const Quaternion none = FromRotation32(Rotation32(Quaternion(0, 0, 0, 0)));
  EXPECT_NEAR(std::fabs(Quaternion::Dot(none, Quaternion::Identity())), 1.0f, 1e-5f) << "a zero quaternion stands for none";
}

TEST(InterpolationBuffer, PlaysBackInOrderThroughJitter) {
  InterpolationBuffer<Scalar> buffer;
  Random random(3);
  std::vector<std::pair<double, double>> arrivals;  // (tick, arrival)
  // One sample every 2 ticks, with jitter that can exceed that gap, so a later tick may overtake
  // an earlier one. Sorting by arrival then hands them over in the order a link would.
  for (int tick = 0; tick < 300; tick += 2) arrivals.push_back({tick, tick + 5.0 + 4.0 * random.Value()});
  std::sort(arrivals.begin(), arrivals.end(), [](auto& a, auto& b) { return a.second < b.second; });
  size_t next = 0;
  float last = -1.0f;
  int backwards = 0;
  for (double now = 0.0; now < 300.0; now += 1.0) {
    while (next < arrivals.size() && arrivals[next].second <= now) {
      buffer.Add(arrivals[next].first, arrivals[next].second, {static_cast<float>(arrivals[next].first)});
      ++next;
    }
    Scalar s;
    // Until the buffer has something to show there is nothing to compare, and last stays as it
    // was.
    if (!buffer.Sample(now, s)) continue;
    if (s.value < last - 1e-4f) ++backwards;
    if (now > 60.0) {
      // Each sample's value is its own tick, so the output reads directly as the playback time: at
      // now = 100 with a delay of 10 it should be about 90. The first 60 ticks are left out while
      // the delay is still being learned.
      EXPECT_NEAR(s.value, now - buffer.Delay(), 1.0) << "at " << now;
    }
    last = s.value;
  }
  EXPECT_EQ(backwards, 0) << "playback never runs backwards";
  EXPECT_GT(buffer.Delay(), 5.0) << "it waits out the lag";
  EXPECT_LT(buffer.Delay(), 16.0) << "and not much more";
}

}  // namespace
}  // namespace soccer::nettest
