// The exact tests for common shapes are shortcuts past Bullet's general
// narrow phase. These cases run the same scenes both ways and require the
// same answers, away from the hair-width edges where Bullet's own
// tolerances decide.

#include <cmath>
#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {
namespace {

struct Scene {
  World world;
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
  explicit Scene(bool shortcuts) {
    world.log().SetEcho(false);
    physics.Scene().query().SetShortcuts(shortcuts);
  }
};

// A cluttered room: boxes at any angle, level boxes, spheres, capsules.
void Furnish(World& w, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-8, 8), size(0.2f, 3), angle(0, 360), coin(0, 1);
  for (int i = 0; i < 24; ++i) {
    GameObject& o = w.CreateObject("thing" + std::to_string(i));
    const float kind = coin(rng);
    const Quaternion tilt = kind < 0.3f ? Quaternion::Euler(angle(rng), angle(rng), angle(rng))
                                        : Quaternion::Euler(0, angle(rng), 0);
    o.transform().SetPositionAndRotation({pos(rng), pos(rng) * 0.3f, pos(rng)}, tilt);
    if (kind < 0.6f)
      o.AddComponent<BoxCollider>(Vector3{size(rng), size(rng), size(rng)});
    else if (kind < 0.8f)
      o.AddComponent<SphereCollider>(size(rng) * 0.5f);
    else
      o.AddComponent<CapsuleCollider>(size(rng) * 0.3f, size(rng) * 2);
  }
  w.Step(1.0f / 60.0f);
}

TEST(Shortcut, RaysAgreeWithBullet) {
  Scene exact(true), bullet(false);
  Furnish(exact.world, 11);
  Furnish(bullet.world, 11);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-10, 10), dir(-1, 1);
  int compared = 0, hits = 0;
  for (int i = 0; i < 400; ++i) {
    const Vector3 origin{pos(rng), pos(rng) * 0.3f, pos(rng)};
    const Vector3 direction = Vector3{dir(rng), dir(rng), dir(rng)}.Normalized();
    const auto a = exact.physics.Raycast(origin, direction, 30.0f);
    const auto b = bullet.physics.Raycast(origin, direction, 30.0f);
    // Bullet's ray cast stops once it is within about a centimetre of a
    // shape, so a ray grazing an edge is decided by that tolerance: compare
    // only rays whose neighbours a few centimetres to the side meet the
    // same thing, both ways.
    const Vector3 side = Vector3::Cross(direction, Vector3::Up()).Normalized() * 0.03f;
    const Vector3 up = Vector3::Cross(side, direction).Normalized() * 0.03f;
    bool stable = true, sameFace = true;
    for (const Vector3& shift : {side, -side, up, -up}) {
      const auto na = exact.physics.Raycast(origin + shift, direction, 30.0f);
      const auto nb = bullet.physics.Raycast(origin + shift, direction, 30.0f);
      stable = stable && na.has_value() == a.has_value() && (!a || na->collider == a->collider) &&
               nb.has_value() == b.has_value() && (!b || nb->collider == b->collider);
      sameFace = sameFace && a && na && Vector3::Dot(na->normal, a->normal) > 0.999f;
    }
    if (!stable) continue;
    ++compared;
    ASSERT_EQ(a.has_value(), b.has_value()) << "ray " << i;
    if (!a) continue;
    ++hits;
    EXPECT_EQ(a->collider->gameObject().Name(), b->collider->gameObject().Name()) << "ray " << i;
    const float cosine = std::fabs(Vector3::Dot(a->normal, direction));
    EXPECT_NEAR(a->distance, b->distance, 0.012f / std::max(cosine, 0.1f)) << "ray " << i;
    if (sameFace && cosine > 0.3f) {
      EXPECT_GT(Vector3::Dot(a->normal, b->normal), 0.99f) << "ray " << i;
    }
  }
  // The room is full enough for the comparison to mean something.
  EXPECT_GT(compared, 250);
  EXPECT_GT(hits, 60);
}

std::vector<std::string> Names(const std::vector<Collider*>& found) {
  std::vector<std::string> names;
  for (const Collider* c : found) names.push_back(c->gameObject().Name());
  return names;
}

TEST(Shortcut, OverlapsAgreeWithBullet) {
  Scene exact(true), bullet(false);
  Furnish(exact.world, 23);
  Furnish(bullet.world, 23);
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-10, 10), radius(0.1f, 2), angle(0, 360);
  int compared = 0, found = 0;
  for (int i = 0; i < 400; ++i) {
    const Vector3 c{pos(rng), pos(rng) * 0.3f, pos(rng)};
    const float r = radius(rng);
    // Only where a few centimetres either way change nothing: there the
    // answer is geometry, not tolerance.
    const auto inner = Names(bullet.physics.OverlapSphere(c, r - 0.05f));
    const auto outer = Names(bullet.physics.OverlapSphere(c, r + 0.05f));
    if (inner == outer) {
      EXPECT_EQ(Names(exact.physics.OverlapSphere(c, r)), outer) << "sphere " << i;
      ++compared;
      found += !outer.empty();
    }
    const Vector3 half{r, r * 0.5f, r * 0.8f}, grow{0.05f, 0.05f, 0.05f};
    const Quaternion q = Quaternion::Euler(angle(rng), angle(rng), angle(rng));
    const auto boxInner = Names(bullet.physics.OverlapBox(c, half - grow, q));
    const auto boxOuter = Names(bullet.physics.OverlapBox(c, half + grow, q));
    if (boxInner == boxOuter) {
      EXPECT_EQ(Names(exact.physics.OverlapBox(c, half, q)), boxOuter) << "box " << i;
    }
  }
  EXPECT_GT(compared, 200);
  EXPECT_GT(found, 50);
}

// Box queries among capsules at every angle, long and squat (the keeper's
// area asks this of the footballers every tick).
TEST(Shortcut, BoxQueriesOnCapsulesAgreeWithBullet) {
  auto furnish = [](World& w) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> pos(-6, 6), angle(0, 360), radius(0.1f, 0.8f), height(0.2f, 4);
    for (int i = 0; i < 30; ++i) {
      GameObject& o = w.CreateObject("capsule" + std::to_string(i));
      const Quaternion q = i % 3 == 0 ? Quaternion::Identity() : Quaternion::Euler(angle(rng), angle(rng), angle(rng));
      o.transform().SetPositionAndRotation({pos(rng), pos(rng) * 0.3f, pos(rng)}, q);
      o.AddComponent<CapsuleCollider>(radius(rng), height(rng));
    }
    w.Step(1.0f / 60.0f);
  };
  Scene exact(true), bullet(false);
  furnish(exact.world);
  furnish(bullet.world);
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> pos(-8, 8), extent(0.05f, 3), angle(0, 360);
  int compared = 0, found = 0;
  for (int i = 0; i < 600; ++i) {
    const Vector3 c{pos(rng), pos(rng) * 0.3f, pos(rng)};
    const Vector3 half{extent(rng), extent(rng), extent(rng)}, grow{0.05f, 0.05f, 0.05f};
    const Quaternion q = i % 2 ? Quaternion::Euler(0, angle(rng), 0) : Quaternion::Euler(angle(rng), angle(rng), 0);
    const auto inner = Names(bullet.physics.OverlapBox(c, half - grow, q));
    const auto outer = Names(bullet.physics.OverlapBox(c, half + grow, q));
    if (inner != outer) continue;
    EXPECT_EQ(Names(exact.physics.OverlapBox(c, half, q)), outer) << "box " << i;
    ++compared;
    found += static_cast<int>(outer.size());
  }
  EXPECT_GT(compared, 300);
  EXPECT_GT(found, 150);
}

// A footballer runs through a course; with and without the shortcuts it
// must take the same path.
TEST(Shortcut, ControllerTakesTheSamePath) {
  struct Course {
    uint32_t seed;
    Vector3 velocity;
  };
  for (const Course course : {Course{1, {6, 0, 2}}, Course{2, {-5, 0, 4}}, Course{3, {3, 0, -7}}, Course{4, {7, 0, 7}}}) {
    std::vector<Vector3> paths[2];
    bool grounded[2] = {};
    for (int way = 0; way < 2; ++way) {
      Scene s(way == 0);
      GameObject& floor = s.world.CreateObject("floor");
      floor.transform().SetPosition({0, -0.5f, 0});
      floor.AddComponent<BoxCollider>(Vector3{60, 1, 60});
      std::mt19937 rng(course.seed);
      std::uniform_real_distribution<float> pos(-9, 9), size(0.3f, 2.5f), angle(0, 360);
      for (int i = 0; i < 14; ++i) {
        GameObject& o = s.world.CreateObject("obstacle");
        const Vector3 at{pos(rng), 0, pos(rng)};
        if (at.Magnitude() < 2.0f) continue;  // keep the start clear
        if (i % 3 == 2) {
          o.transform().SetPosition(at);
          o.AddComponent<CharacterController>();  // a footballer standing there
        } else {
          const float h = size(rng);
          o.transform().SetPositionAndRotation({at.x, h * 0.5f, at.z}, Quaternion::Euler(0, angle(rng), 0));
          o.AddComponent<BoxCollider>(Vector3{size(rng), h, size(rng)});
        }
      }
      GameObject& runner = s.world.CreateObject("runner");
      runner.transform().SetPosition({0, 0.02f, 0});
      CharacterController& cc = runner.AddComponent<CharacterController>();
      for (int step = 0; step < 150; ++step) {
        // Zig-zag so that walls are met at many angles.
        const float turn = std::sin(step * 0.05f);
        cc.Move({course.velocity.x * turn + course.velocity.z * (1 - turn), 0,
                 course.velocity.z * turn - course.velocity.x * (1 - turn)},
                0.0f, 1.0f / 60.0f);
        s.world.Step(1.0f / 60.0f);
        paths[way].push_back(cc.Position());
      }
      grounded[way] = cc.Grounded();
    }
    float worst = 0.0f;
    for (size_t i = 0; i < paths[0].size(); ++i) worst = std::max(worst, Vector3::Distance(paths[0][i], paths[1][i]));
    // Bullet rounds box edges by the 4 cm collision margin where the exact
    // test keeps them sharp: going round a corner the two may part by that much.
    EXPECT_LT(worst, 0.05f) << "course " << course.seed;
    EXPECT_EQ(grounded[0], grounded[1]) << "course " << course.seed;
    EXPECT_GT(Vector3::Distance(paths[0].front(), paths[0].back()), 3.0f) << "the runner went somewhere";
  }
}

}  // namespace
}  // namespace soccer
