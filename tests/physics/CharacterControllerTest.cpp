#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "physics/MeshCollider.h"

namespace soccer {
namespace {

// Steps the World with the controller moved in each fixed step, as the
// footballer's tick does.
class Mover : public Component {
 public:
  explicit Mover(CharacterController& cc) : cc_(cc) {}
  Vector3 velocity;
  float jump = 0.0f;  // used once
  void FixedUpdate() override {
    cc_.Move(velocity, jump);
    jump = 0.0f;
  }

 private:
  CharacterController& cc_;
};

class CharacterControllerTest : public PhysicsFixture {
 protected:
  struct Player {
    CharacterController& cc;
    Mover& mover;
  };
  Player Spawn(const Vector3& feet) {
    CharacterController& cc = Footballer(feet);
    return {cc, cc.gameObject().AddComponent<Mover>(cc)};
  }
};

TEST_F(CharacterControllerTest, FallsAndStandsOnTheFloor) {
  // A box floor meets the exact shortcut, a triangle mesh Bullet's own sweep.
  for (const bool mesh : {false, true}) {
    World w;
    w.log().SetEcho(false);
    GameObject& floor = w.CreateObject("floor");
    if (mesh) {
      floor.AddComponent<MeshCollider>(std::vector<Vector3>{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}},
                                       std::vector<int>{0, 2, 1, 0, 3, 2});
    } else {
      floor.transform().SetPosition({0, -0.5f, 0});
      floor.AddComponent<BoxCollider>(Vector3{40, 1, 40});
    }
    GameObject& player = w.CreateObject("footballer");
    player.transform().SetPosition({0.3f, 1.5f, -0.2f});
    CharacterController& cc = player.AddComponent<CharacterController>();
    player.AddComponent<Mover>(cc);
    w.StepFrames(2, kDt);
    EXPECT_FALSE(cc.Grounded()) << "mesh " << mesh;
    EXPECT_LT(cc.RealVelocity().y, 0.0f);
    w.StepFrames(60, kDt);
    EXPECT_TRUE(cc.Grounded()) << "mesh " << mesh;
    EXPECT_NEAR(cc.Position().y, cc.skinWidth, 0.01f) << "mesh " << mesh;
    EXPECT_NEAR(cc.GroundNormal().y, 1.0f, 1e-3f);
    EXPECT_NEAR(cc.RealSpeed(), 0.0f, 1e-3f);
    // Standing, it stays put step after step.
    const Vector3 rest = cc.Position();
    w.StepFrames(120, kDt);
    EXPECT_TRUE(cc.Grounded());
    EXPECT_TRUE(Vector3::Approximately(cc.Position(), rest, 1e-4f)) << "mesh " << mesh;
  }
}

TEST_F(CharacterControllerTest, RunsWithItsRealVelocity) {
  Floor(0.0f);
  Player p = Spawn({0, 0.02f, 0});
  Step(10);
  p.mover.velocity = {7, 0, 0};
  Step(60);
  EXPECT_TRUE(p.cc.Grounded());
  EXPECT_NEAR(p.cc.RealSpeed(), 7.0f, 1e-2f);
  EXPECT_NEAR(p.cc.RealVelocity().y, 0.0f, 1e-3f);
  EXPECT_NEAR(p.cc.Position().x, 7.0f, 0.05f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallWithoutPassingIt) {
  // Into a wall at 45°, both with the wall on a world axis and with the
  // wall itself turned 45° and the run straight along x.
  struct Case {
    Quaternion wallRotation;
    Vector3 wallCenter;
    Vector3 velocity;
    Vector3 wallNormal;  // facing the runner
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {Quaternion::Identity(), {3, 1, 0}, {5 * s, 0, 5 * s}, {-1, 0, 0}},
      {Quaternion::Euler(0, 45, 0), {3, 1, 0}, {5, 0, 0}, {-s, 0, s}},
  };
  for (const Case& c : cases) {
    World w;
    w.log().SetEcho(false);
    GameObject& floor = w.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>(Vector3{60, 1, 60});
    GameObject& wall = w.CreateObject("wall");
    wall.transform().SetPositionAndRotation(c.wallCenter, c.wallRotation);
    wall.AddComponent<BoxCollider>(Vector3{1, 2, 40});
    GameObject& player = w.CreateObject("footballer");
    CharacterController& cc = player.AddComponent<CharacterController>();
    Mover& mover = player.AddComponent<Mover>(cc);
    mover.velocity = c.velocity;

    // The wall's face: its centre moved half a width towards the runner.
    const Vector3 face = c.wallCenter + c.wallNormal * 0.5f;
    float deepest = 1e9f;
    for (int i = 0; i < 120; ++i) {
      w.Step(kDt);
      // Signed distance of the capsule's axis from the face: never below its radius.
      const float gap = Vector3::Dot(player.transform().Position() - face, c.wallNormal);
      deepest = std::min(deepest, gap);
    }
    EXPECT_GT(deepest, cc.Radius() - 0.005f);
    const Vector3 along = Vector3::Cross(c.wallNormal, Vector3::Up()).Normalized();
    const float travelled = std::fabs(Vector3::Dot(player.transform().Position(), along));
    // Two seconds at 5 m/s, of which cos 45° runs along the wall, less the approach.
    EXPECT_GT(travelled, 4.5f);
    EXPECT_NEAR(cc.RealSpeed(), 5.0f * s, 0.1f);  // sliding at the wall-wise part of the speed
    EXPECT_TRUE(cc.Grounded());
  }
}

TEST_F(CharacterControllerTest, RunningHeadOnIntoAWallStops) {
  Floor(0.0f);
  StaticBox("wall", {2, 1, 0}, {1, 2, 10});
  Player p = Spawn({0, 0.02f, 0});
  p.mover.velocity = {6, 0, 0};
  Step(60);
  EXPECT_NEAR(p.cc.Position().x, 1.5f - p.cc.Radius() - p.cc.skinWidth, 0.01f);
  EXPECT_NEAR(p.cc.RealSpeed(), 0.0f, 0.05f);
}

TEST_F(CharacterControllerTest, JumpLeavesAndReturnsToTheGround) {
  Floor(0.0f);
  Player p = Spawn({0, 0.02f, 0});
  p.cc.SetGravity(25.0f);
  Step(5);
  ASSERT_TRUE(p.cc.Grounded());
  const float ground = p.cc.Position().y;

  p.mover.jump = 8.0f;
  Step();
  EXPECT_FALSE(p.cc.Grounded());
  float apex = ground;
  int airborne = 0;
  while (!p.cc.Grounded() && airborne < 300) {
    Step();
    apex = std::max(apex, p.cc.Position().y);
    ++airborne;
  }
  ASSERT_TRUE(p.cc.Grounded());
  EXPECT_NEAR(apex - ground, 8.0f * 8.0f / (2 * 25.0f), 0.1f);  // v²/2g = 1.28 m
  EXPECT_NEAR(airborne * kDt, 2 * 8.0f / 25.0f, 0.05f);  // 2v/g = 0.64 s
  EXPECT_NEAR(p.cc.Position().y, ground, 0.01f);
}

TEST_F(CharacterControllerTest, HeadHitsACeiling) {
  Floor(0.0f);
  StaticBox("bar", {0, 2.5f, 0}, {4, 0.2f, 4});  // underside at 2.4 m
  Player p = Spawn({0, 0.02f, 0});
  Step(5);
  p.mover.jump = 10.0f;
  float top = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Step();
    top = std::max(top, p.cc.Position().y + p.cc.Height());
  }
  EXPECT_LE(top, 2.4f + 1e-3f);
  EXPECT_GT(top, 2.3f);
  EXPECT_TRUE(p.cc.Grounded());
}

TEST_F(CharacterControllerTest, ClimbsAGentleRampButNotASteepOne) {
  struct Case {
    float slope;
    bool climbs;
  };
  for (const Case c : {Case{20.0f, true}, Case{60.0f, false}}) {
    World w;
    w.log().SetEcho(false);
    GameObject& floor = w.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>(Vector3{60, 1, 60});
    // A long slab tilted about z, its low edge buried at x = 2.
    GameObject& ramp = w.CreateObject("ramp");
    const float rad = c.slope * Mathf::Deg2Rad;
    ramp.transform().SetPositionAndRotation({2 + 5 * std::cos(rad), 5 * std::sin(rad) - 0.5f, 0},
                                            Quaternion::Euler(0, 0, c.slope));
    ramp.AddComponent<BoxCollider>(Vector3{10, 1, 6});
    GameObject& player = w.CreateObject("footballer");
    CharacterController& cc = player.AddComponent<CharacterController>();
    Mover& mover = player.AddComponent<Mover>(cc);
    w.StepFrames(5, kDt);
    mover.velocity = {4, 0, 0};
    w.StepFrames(90, kDt);
    const Vector3 at = player.transform().Position();
    if (c.climbs) {
      EXPECT_GT(at.y, 1.0f) << "slope " << c.slope;
      EXPECT_TRUE(cc.Grounded());
      EXPECT_NEAR(cc.GroundNormal().y, std::cos(rad), 0.01f);
      // On the ramp the velocity is turned along it, its length kept.
      Vector3 projected;
      ASSERT_TRUE(cc.ProjectOnGround({4, 0, 0}, projected));
      EXPECT_NEAR(projected.Magnitude(), 4.0f, 1e-3f);
      EXPECT_NEAR(Vector3::Dot(projected, cc.GroundNormal()), 0.0f, 1e-3f);
      EXPECT_GT(projected.y, 0.0f);
      EXPECT_NEAR(projected.z, 0.0f, 1e-4f);
    } else {
      EXPECT_LT(at.y, 0.3f) << "slope " << c.slope;
      EXPECT_LT(at.x, 2.0f);
    }
  }
}

TEST_F(CharacterControllerTest, ProjectOnGroundNeedsGround) {
  Player p = Spawn({0, 5, 0});
  Step();
  Vector3 projected;
  EXPECT_FALSE(p.cc.ProjectOnGround({1, 0, 0}, projected));
  EXPECT_EQ(projected, Vector3(1, 0, 0));
}

TEST_F(CharacterControllerTest, TeleportMovesWithoutImpliedMotion) {
  Floor(0.0f);
  Player p = Spawn({0, 0.02f, 0});
  p.mover.velocity = {5, 0, 0};
  Step(30);
  p.cc.Teleport({-10, 0.02f, 8}, Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(Vector3::Approximately(p.cc.Position(), {-10, 0.02f, 8}));
  EXPECT_EQ(p.cc.RealVelocity(), Vector3::Zero());
  EXPECT_NEAR(p.cc.LookRotation().y, 90.0f, 1e-3f);
  EXPECT_NEAR(p.cc.transform().Forward().x, 1.0f, 1e-4f);  // yaw turns the object
  // Queries find it at once where it went, not where it was.
  EXPECT_EQ(physics.OverlapSphere({-10, 1, 8}, 0.1f).size(), 1u);
  EXPECT_TRUE(physics.OverlapSphere({2.5f, 1, 0}, 0.5f).empty());

  Step();
  EXPECT_NEAR(p.cc.RealSpeed(), 5.0f, 0.01f);  // the next move is an ordinary one
  EXPECT_NEAR(p.cc.Position().x, -10.0f + 5.0f * kDt, 1e-3f);
}

TEST_F(CharacterControllerTest, PlacedTouchingTheFloorStandsOnItsSkin) {
  // Kick-off points lie on the pitch itself: the feet start touching it.
  Floor(0.0f);
  Player p = Spawn({0, 0, 0});
  Step();
  EXPECT_TRUE(p.cc.Grounded());
  EXPECT_NEAR(p.cc.Position().y, p.cc.skinWidth, 1e-4f);
  p.cc.Teleport({4, 0, 2});
  Step(2);
  EXPECT_TRUE(p.cc.Grounded());
  EXPECT_NEAR(p.cc.Position().y, p.cc.skinWidth, 1e-4f);
  EXPECT_NEAR(p.cc.Position().x, 4.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, TeleportBeforeTheFirstStepLandsThere) {
  // A footballer arriving from the network is placed before physics has seen it.
  Floor(0.0f);
  CharacterController& cc = Footballer({0, 0.02f, 0});
  cc.Teleport({6, 0.02f, -4}, Quaternion::Identity());
  cc.SetLookRotation(0.0f, 45.0f);
  Step();
  EXPECT_TRUE(Vector3::Approximately(cc.Position(), {6, 0.02f, -4}, 0.05f));
  EXPECT_EQ(physics.OverlapSphere({6, 1, -4}, 0.1f).size(), 1u);
}

TEST_F(CharacterControllerTest, PutIntoAWallIsPushedOut) {
  // Through Teleport, or by game code setting the Transform between steps.
  for (const bool teleport : {true, false}) {
    World w;
    w.log().SetEcho(false);
    GameObject& floor = w.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>(Vector3{40, 1, 40});
    GameObject& wall = w.CreateObject("wall");
    wall.transform().SetPosition({0, 1, 0});
    wall.AddComponent<BoxCollider>(Vector3{1, 2, 10});
    GameObject& player = w.CreateObject("footballer");
    player.transform().SetPosition({5, 0.02f, 0});
    CharacterController& cc = player.AddComponent<CharacterController>();
    player.AddComponent<Mover>(cc);
    w.StepFrames(5, kDt);
    if (teleport)
      cc.Teleport({0.7f, 0.02f, 0});  // the capsule half inside the wall
    else
      player.transform().SetPosition({0.7f, 0.02f, 0});
    w.StepFrames(3, kDt);
    EXPECT_GE(cc.Position().x, 0.5f + cc.Radius() - 1e-3f) << "teleport " << teleport;
    EXPECT_LT(cc.Position().x, 0.5f + cc.Radius() + 0.1f) << "teleport " << teleport;
  }
}

TEST_F(CharacterControllerTest, FootballersBlockEachOther) {
  Floor(0.0f);
  Player a = Spawn({0, 0.02f, 0});
  Player b = Spawn({3, 0.02f, 0});
  a.mover.velocity = {5, 0, 0};
  Step(60);
  EXPECT_NEAR(b.cc.Position().x, 3.0f, 1e-4f);
  EXPECT_GE(b.cc.Position().x - a.cc.Position().x, 2 * a.cc.Radius() - 1e-3f);
  EXPECT_LT(b.cc.Position().x - a.cc.Position().x, 2 * a.cc.Radius() + 0.1f);
}

TEST_F(CharacterControllerTest, RunningFootballerPushesTheBall) {
  Floor(0.0f);
  Player p = Spawn({0, 0.02f, 0});
  Ball ball = MakeBall({1.5f, 0.11f, 0});
  Step(5);
  p.mover.velocity = {6, 0, 0};
  Step(30);
  EXPECT_GT(ball.object.transform().Position().x, p.cc.Position().x + p.cc.Radius());
  EXPECT_GT(ball.body.Velocity().x, 3.0f);
}

TEST_F(CharacterControllerTest, LookRotationKeepsPitchForTheCamera) {
  Player p = Spawn({0, 0, 0});
  p.cc.SetLookRotation(-20.0f, 370.0f);
  EXPECT_NEAR(p.cc.LookRotation().x, 340.0f, 1e-3f);
  EXPECT_NEAR(p.cc.LookRotation().y, 10.0f, 1e-3f);
  // The object turns by yaw only.
  EXPECT_NEAR(p.cc.transform().EulerAngles().x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.cc.transform().EulerAngles().y, 10.0f, 1e-3f);
  EXPECT_LT(Quaternion::Angle(p.cc.Rotation(), Quaternion::Euler(-20.0f, 10.0f, 0.0f)), 0.01f);
}

}  // namespace
}  // namespace soccer
