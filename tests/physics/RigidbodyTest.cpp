#include <algorithm>

#include "PhysicsFixture.h"

namespace soccer {
namespace {

using RigidbodyTest = PhysicsFixture;

TEST_F(RigidbodyTest, DragDividesVelocityEachStep) {
  // drag 100 is where Bullet's own damping (clamped to 1) would differ most:
  // it would stop the body dead, the engine meaning only slows it.
  struct Case {
    float drag;
  };
  for (const Case c : {Case{0.0f}, Case{1.5f}, Case{100.0f}}) {
    World w;
    GameObject& o = w.CreateObject("ball");
    o.AddComponent<SphereCollider>(0.11f);
    Rigidbody& rb = o.AddComponent<Rigidbody>(0.43f);
    rb.useGravity = false;
    rb.drag = c.drag;
    rb.SetVelocity({10, 0, -4});
    w.Step(kDt);
    const float factor = 1.0f / (1.0f + c.drag * kDt);
    EXPECT_NEAR(rb.Velocity().x, 10.0f * factor, 1e-4f) << "drag " << c.drag;
    EXPECT_NEAR(rb.Velocity().z, -4.0f * factor, 1e-4f) << "drag " << c.drag;
    // The step moved the body with the braked velocity.
    EXPECT_NEAR(o.transform().Position().x, 10.0f * factor * kDt, 1e-4f) << "drag " << c.drag;
  }
}

TEST_F(RigidbodyTest, FallsUnderGravityOnlyWhenAsked) {
  Ball falling = MakeBall({0, 10, 0});
  Ball floating = MakeBall({5, 10, 0});
  floating.body.useGravity = false;
  Step(60);
  // One second of free fall: ½·g·t² ≈ 4.9 m (semi-implicit Euler gives a bit more).
  EXPECT_NEAR(falling.object.transform().Position().y, 10.0f - 4.9f, 0.15f);
  EXPECT_NEAR(falling.body.Velocity().y, -9.81f, 0.01f);
  EXPECT_FLOAT_EQ(floating.object.transform().Position().y, 10.0f);

  physics.SetGravity({0, 0, 0});
  const float v = falling.body.Velocity().y;
  Step(10);
  EXPECT_NEAR(falling.body.Velocity().y, v, 1e-4f);
}

TEST_F(RigidbodyTest, ForceModes) {
  struct Case {
    ForceMode mode;
    float expectedDeltaV;  // for a 2 kg body pushed with 12 units along x
  };
  const Case cases[] = {
      {ForceMode::Force, 12.0f / 2.0f * kDt},
      {ForceMode::Acceleration, 12.0f * kDt},
      {ForceMode::Impulse, 12.0f / 2.0f},
      {ForceMode::VelocityChange, 12.0f},
  };
  for (const Case& c : cases) {
    World w;
    GameObject& o = w.CreateObject("crate");
    o.AddComponent<BoxCollider>();
    Rigidbody& rb = o.AddComponent<Rigidbody>(2.0f);
    rb.useGravity = false;
    w.Step(kDt);
    rb.AddForce({12, 0, 0}, c.mode);
    w.Step(kDt);
    EXPECT_NEAR(rb.Velocity().x, c.expectedDeltaV, 1e-4f) << static_cast<int>(c.mode);
    w.Step(kDt);  // a force lasts one step only
    EXPECT_NEAR(rb.Velocity().x, c.expectedDeltaV, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST_F(RigidbodyTest, BallBouncesByItsMaterial) {
  struct Case {
    float ballBounce;
    PhysicsCombine combine;
    float minApex, maxApex;  // height of the ball's centre after the first bounce, dropped from 2 m
  };
  // e = 0.8 rebounds to about 0.11 + e²·h = 1.39 m; Average with the
  // pitch's 0 gives e = 0.4, about 0.43 m; no bounce stays on the ground.
  // The discrete step lets the ball sink a little before it bounces, which
  // Bullet pays back with a few per cent more rebound.
  const Case cases[] = {
      {0.8f, PhysicsCombine::Maximum, 1.2f, 1.6f},
      {0.8f, PhysicsCombine::Average, 0.3f, 0.6f},
      {0.0f, PhysicsCombine::Average, 0.0f, 0.14f},
  };
  for (const Case& c : cases) {
    World w;
    w.log().SetEcho(false);
    GameObject& ground = w.CreateObject("pitch");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>(Vector3{20, 1, 20});
    GameObject& o = w.CreateObject("ball");
    o.transform().SetPosition({0, 2.11f, 0});
    SphereCollider& sphere = o.AddComponent<SphereCollider>(0.11f);
    sphere.material.bounciness = c.ballBounce;
    sphere.material.bounceCombine = c.combine;
    Rigidbody& rb = o.AddComponent<Rigidbody>(0.43f);

    bool bounced = false;
    float apex = 0.0f;
    for (int i = 0; i < 180; ++i) {
      w.Step(kDt);
      const float y = o.transform().Position().y;
      if (!bounced && rb.Velocity().y > 0.0f) bounced = true;
      if (bounced) apex = std::max(apex, y);
      EXPECT_GT(y, 0.05f) << "fell through the pitch";
    }
    EXPECT_GE(apex, c.minApex) << "bounce " << c.ballBounce;
    EXPECT_LE(apex, c.maxApex) << "bounce " << c.ballBounce;
  }
}

TEST_F(RigidbodyTest, KinematicSwitch) {
  Ball ball = MakeBall({0, 5, 0});
  ball.body.SetKinematic(true);
  Step(60);
  EXPECT_FLOAT_EQ(ball.object.transform().Position().y, 5.0f);
  EXPECT_EQ(ball.body.Velocity(), Vector3::Zero());
  ball.body.AddForce({0, 100, 0}, ForceMode::Impulse);  // ignored while kinematic
  EXPECT_EQ(ball.body.Velocity(), Vector3::Zero());

  // Back to dynamic: it falls, from rest.
  ball.body.SetKinematic(false);
  EXPECT_EQ(ball.body.Velocity(), Vector3::Zero());
  Step(30);
  EXPECT_LT(ball.object.transform().Position().y, 4.0f);

  // Made kinematic while moving, it stops where it is.
  ball.body.SetKinematic(true);
  const Vector3 stopped = ball.object.transform().Position();
  Step(10);
  EXPECT_EQ(ball.object.transform().Position(), stopped);

  // A velocity set while kinematic is the one it resumes with.
  ball.body.SetVelocity({3, 0, 0});
  Step(5);
  EXPECT_EQ(ball.object.transform().Position(), stopped);
  ball.body.SetKinematic(false);
  EXPECT_NEAR(ball.body.Velocity().x, 3.0f, 1e-5f);
  Step(1);
  EXPECT_GT(ball.object.transform().Position().x, stopped.x + 0.04f);
}

TEST_F(RigidbodyTest, KinematicMovePushesDynamicBodies) {
  Floor();
  Ball ball = MakeBall({0, 0.11f, 0}, 0.11f);
  GameObject& pusher = Object("pusher", {-1, 0.5f, 0});
  pusher.AddComponent<BoxCollider>(Vector3{0.5f, 1, 1});
  Rigidbody& paddle = pusher.AddComponent<Rigidbody>(10.0f);
  paddle.SetKinematic(true);
  Step(10);
  EXPECT_EQ(pusher.transform().Position().y, 0.5f);  // kinematic: no gravity

  // Slide the paddle through the ball's place at 6 m/s.
  for (int i = 0; i < 20; ++i) {
    paddle.MovePosition(pusher.transform().Position() + Vector3{6.0f * kDt, 0, 0});
    Step();
  }
  EXPECT_GT(ball.body.Velocity().x, 3.0f);
  EXPECT_GT(ball.object.transform().Position().x, pusher.transform().Position().x);
}

TEST_F(RigidbodyTest, TransformMovedByGameCodeTeleportsTheBody) {
  Ball ball = MakeBall({0, 20, 0});
  Step(30);
  const Vector3 before = ball.body.Velocity();
  ASSERT_LT(before.y, -4.0f);

  ball.object.transform().SetPosition({3, 50, -2});
  Step();
  const Vector3 p = ball.body.Position();
  EXPECT_NEAR(p.x, 3.0f, 1e-4f);
  EXPECT_NEAR(p.z, -2.0f, 1e-4f);
  EXPECT_NEAR(p.y, 50.0f + (before.y - 9.81f * kDt) * kDt, 1e-3f);  // one step of fall from the new place
  EXPECT_NEAR(ball.body.Velocity().y, before.y - 9.81f * kDt, 1e-3f);  // velocity kept
  EXPECT_TRUE(Vector3::Approximately(ball.object.transform().Position(), p, 1e-5f));

  // Rigidbody::SetPosition moves body and Transform at once, visible to queries.
  ball.body.SetPosition({-7, 1, 0});
  EXPECT_TRUE(Vector3::Approximately(ball.object.transform().Position(), {-7, 1, 0}, 1e-5f));
  ASSERT_EQ(physics.OverlapSphere({-7, 1, 0}, 0.05f).size(), 1u);
}

TEST_F(RigidbodyTest, ColliderStaysWhenItsBodyGoes) {
  Floor();
  Ball ball = MakeBall({0, 3, 0});
  Ball other = MakeBall({2, 3, 0});
  Step(10);
  world.Destroy(ball.body);
  ASSERT_EQ(ball.object.GetComponent<Rigidbody>(), nullptr);
  const float y = ball.object.transform().Position().y;
  Step(30);
  // Now a static sphere: it stays in the air, found where it is.
  EXPECT_FLOAT_EQ(ball.object.transform().Position().y, y);
  EXPECT_EQ(physics.OverlapSphere({0, y, 0}, 0.05f).size(), 1u);
  EXPECT_EQ(ball.collider.AttachedRigidbody(), nullptr);
  // The other ball fell on as before.
  EXPECT_LT(other.object.transform().Position().y, 1.0f);
  // Given a body again, it falls.
  ball.object.AddComponent<Rigidbody>(0.43f);
  Step(30);
  EXPECT_LT(ball.object.transform().Position().y, y - 1.0f);
}

TEST_F(RigidbodyTest, StateSurvivesDisableAndEnable) {
  Ball ball = MakeBall({0, 10, 0});
  ball.body.useGravity = false;
  ball.body.SetVelocity({1, 2, 3});
  ball.object.SetActive(false);
  EXPECT_TRUE(Vector3::Approximately(ball.body.Velocity(), {1, 2, 3}));
  EXPECT_TRUE(physics.OverlapSphere({0, 10, 0}, 0.2f).empty());
  ball.object.SetActive(true);
  Step();
  EXPECT_TRUE(Vector3::Approximately(ball.body.Velocity(), {1, 2, 3}, 1e-4f));
  EXPECT_NEAR(ball.object.transform().Position().z, 3.0f * kDt, 1e-4f);
}

}  // namespace
}  // namespace soccer
