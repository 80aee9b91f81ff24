#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/arena/ArenaData.h"
#include "game/arena/StadiumBuilder.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace soccer {
namespace {

// The stadium leaves the ball no place to rest outside play: a ball that
// comes down on the end walls, on their caps or behind a net rolls back onto
// the pitch or is beyond the field box (where the ball's check puts it back).
// A resting place in between would leave a whole match waiting for a ball
// nobody can reach.
TEST(ArenaWalls, ABallDroppedAnywhereAtTheEndsComesBackToThePitch) {
  const struct Drop {
    Vector3 at;
    Vector3 velocity;
  } drops[] = {
      {{46.5f, 9.0f, 14.0f}},  {{49.0f, 11.0f, -20.0f}}, {{52.5f, 13.0f, 3.0f}}, {{45.6f, 7.0f, 26.0f}},
      {{48.0f, 9.0f, 0.0f}},   {{-46.5f, 9.0f, -14.0f}}, {{-49.0f, 11.0f, 20.0f}}, {{-52.5f, 13.0f, -3.0f}},
      {{-45.6f, 7.0f, -26.0f}}, {{-48.0f, 9.0f, 0.0f}},
      // On the wall above the goal, and over the crossbar into the space above the net.
      {{45.8f, 8.0f, -0.4f}, {}}, {{-45.8f, 8.0f, 0.4f}, {}},
      {{44.2f, 3.6f, 2.0f}, {4.0f, 0.0f, 0.0f}}, {{-44.2f, 3.6f, -2.0f}, {-4.0f, 0.0f, 0.0f}},
  };
  for (const Drop& d : drops) {
    SCOPED_TRACE(testing::Message() << "dropped at " << d.at.x << ", " << d.at.y << ", " << d.at.z);
    World world;
    world.log().SetEcho(false);
    const ArenaData arena = ArenaData::Load(world);
    StadiumBuilder::Build(world, arena);
    GameObject& ball = world.CreateObject("Ball");
    ball.layer = arena.ballLayer;
    ball.transform().SetPosition(d.at);
    SphereCollider& sphere = ball.AddComponent<SphereCollider>(arena.ballRadius);
    sphere.material.friction = arena.ballFriction;
    sphere.material.bounciness = arena.ballBounciness;
    ball.AddComponent<Rigidbody>(arena.ballMass).SetVelocity(d.velocity);
    world.RunFor(12.0f, 1.0f / 60.0f);
    const Vector3 p = ball.transform().Position();
    const bool onPitch = std::fabs(p.x) < arena.halfLength && p.y < 1.0f;
    const bool beyondTheFieldBox = std::fabs(p.x) > 51.0f || std::fabs(p.z) > 30.0f;
    EXPECT_TRUE(onPitch || beyondTheFieldBox) << "the ball rests at " << p.x << ", " << p.y << ", " << p.z;
  }
}

}  // namespace
}  // namespace soccer
