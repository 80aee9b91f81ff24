/*
 * Runs the overlap, box check and raycast queries of PhysicsWorld on small scenes whose answers
 * can be worked out by hand. A test places its colliders, steps the world so that the queries see
 * them, then compares names, pointers, counts or distances. Later tests change a transform, layer
 * or enabled state between queries, to pin down whether the change shows at once, after
 * SyncTransforms or after the next Step.
 */
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "physics/MeshCollider.h"

namespace soccer {
namespace {

using QueryTest = PhysicsFixture;

// Keeps the order of the results, so comparing the names checks the order as well as the content.
// Entries must not be null.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> names;
  for (const Collider* c : colliders) names.push_back(c->gameObject().Name());
  return names;
}

// Objects made in one order, colliders added in another, laid out so that
// neither the object ids nor the spatial layout match the collider order.
TEST_F(QueryTest, OverlapsReturnCollidersInCreationOrder) {
  GameObject& a = Object("a", {2, 0, 0});
  GameObject& b = Object("b", {-2, 0, 0});
  GameObject& c = Object("c", {0, 0, 2});
  c.AddComponent<SphereCollider>(0.5f);
  a.AddComponent<BoxCollider>();
  b.AddComponent<CapsuleCollider>();
  Step();

  // This is the order of the AddComponent calls. Object creation would give a, b, c, and sorting
  // by x would give b, c, a.
  const std::vector<std::string> expected{"c", "a", "b"};
  EXPECT_EQ(Names(physics.OverlapSphere(Vector3::Zero(), 3.0f)), expected);
  EXPECT_EQ(Names(physics.OverlapBox(Vector3::Zero(), {3, 1, 3})), expected);
}

TEST_F(QueryTest, OrderHoldsForManyShuffledColliders) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < 24; ++i)
    objects.push_back(&Object("o" + std::to_string(i), {std::cos(i * 0.7f) * 4.0f, 0, std::sin(i * 0.7f) * 4.0f}));
  std::vector<int> order(objects.size());
  std::iota(order.begin(), order.end(), 0);
  // The fixed seed repeats the shuffle from run to run. Another standard library may shuffle
  // differently, which does no harm because expected is built from the same order.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<std::string> expected;
  for (int i : order) {
    objects[i]->AddComponent<SphereCollider>(0.3f);
    expected.push_back(objects[i]->Name());
  }
  Step();
  // The centres lie 4 from the origin and the spheres reach 4.3, so a radius of 6 takes in all 24.
  EXPECT_EQ(Names(physics.OverlapSphere(Vector3::Zero(), 6.0f)), expected);
  std::vector<Collider*> buffer{nullptr, nullptr};  // stale contents are cleared
  // The buffer goes in with two entries and must come out with 24: it is resized to the result and
  // does not cap it.
  EXPECT_EQ(physics.OverlapBoxNonAlloc(Vector3::Zero(), {6, 1, 6}, Quaternion::Identity(), buffer), 24);
  EXPECT_EQ(Names(buffer), expected);
}

TEST_F(QueryTest, MasksAndTriggersFilter) {
  StaticBox("ground", {0, 0, 0}, {4, 0.2f, 4}, 0);
  StaticBox("ball", {0, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, 8);
  StaticBox("player", {0.5f, 0.5f, 0}, {0.3f, 1, 0.3f}, 9);
  // Shares layer 8 with the ball, so the two layer 8 rows below differ only by the trigger
  // setting.
  StaticBox("goal", {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 8).SetTrigger(true);
  Step();

  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {LayerMask::Everything(), QueryTriggers::Collide, {"ground", "ball", "player", "goal"}},
      {LayerMask::Everything(), QueryTriggers::Ignore, {"ground", "ball", "player"}},
      {LayerMask::Layer(8), QueryTriggers::Collide, {"ball", "goal"}},
      {LayerMask::Layer(8), QueryTriggers::Ignore, {"ball"}},
      {~LayerMask::Layer(9), QueryTriggers::Collide, {"ground", "ball", "goal"}},
      {LayerMask::Layer(9) | LayerMask::Layer(0), QueryTriggers::Collide, {"ground", "player"}},
      {LayerMask::Nothing(), QueryTriggers::Collide, {}},
  };
  for (const Case& c : cases) {
    // All four objects are within reach of this sphere and of the box below, so only the mask and
    // the trigger setting decide what is found.
    EXPECT_EQ(Names(physics.OverlapSphere({0, 0.5f, 0}, 1.5f, c.mask, c.triggers)), c.expected)
        << "sphere, mask " << c.mask.value;
    EXPECT_EQ(Names(physics.OverlapBox({0, 0.5f, 0}, {1.5f, 1, 1.5f}, Quaternion::Identity(), c.mask, c.triggers)),
              c.expected)
        << "box, mask " << c.mask.value;
    // Only the row with LayerMask::Nothing expects false here.
    EXPECT_EQ(physics.CheckBox({0, 0.5f, 0}, {1.5f, 1, 1.5f}, Quaternion::Identity(), c.mask, c.triggers),
              !c.expected.empty())
        << "box check, mask " << c.mask.value;
  }
}

TEST_F(QueryTest, OverlapIsExactNotJustBounds) {
  StaticBox("post", {0, 1, 0}, {0.2f, 2, 0.2f});  // x and z within ±0.1
  Step();
  // Each miss below overlaps the post's bounding box, not the post.
  EXPECT_EQ(physics.OverlapSphere({0.14f, 1, 0}, 0.05f).size(), 1u);
  // The post's corner is at x and z 0.1, so the centre is 0.04 away on both axes, about 0.057 in a
  // straight line and beyond the radius of 0.05. Off by 0.04 on x alone, as above, it touches.
  EXPECT_TRUE(physics.OverlapSphere({0.14f, 1, 0.14f}, 0.05f).empty());
  // The second argument is half extents: the box starts at x = 0.7 - 0.65 = 0.05, inside the
  // post's 0.1.
  EXPECT_EQ(physics.OverlapBox({0.7f, 1, 0}, {0.65f, 0.2f, 0.05f}).size(), 1u);
  const Quaternion diagonal = Quaternion::Euler(0, 45, 0);
  // Turned by 45 degrees, the long bar runs along x + z = 1, while the post's nearest corner has x
  // + z = 0.2. The bar's bounds still begin near 0.04 on both axes and so overlap the post.
  EXPECT_TRUE(physics.OverlapBox({0.5f, 1, 0.5f}, {0.6f, 0.2f, 0.05f}, diagonal).empty());
  EXPECT_EQ(physics.OverlapBox({0.05f, 1, 0.05f}, {0.6f, 0.2f, 0.05f}, diagonal).size(), 1u);
  // The check agrees, and a hit it kept does not answer the next one.
  EXPECT_TRUE(physics.CheckBox({0.05f, 1, 0.05f}, {0.6f, 0.2f, 0.05f}, diagonal));
  EXPECT_FALSE(physics.CheckBox({0.5f, 1, 0.5f}, {0.6f, 0.2f, 0.05f}, diagonal));
}

TEST_F(QueryTest, RaycastFindsNearestWithNormalAndDistance) {
  BoxCollider& near = StaticBox("near", {5, 0, 0}, {1, 1, 1}, 3);
  BoxCollider& far = StaticBox("far", {10, 0, 0}, {1, 1, 1}, 4);
  Step();

  auto hit = physics.Raycast({0, 0, 0}, {2, 0, 0}, 100.0f);  // direction need not be unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &near);
  // The near face is at 5 - 0.5 = 4.5. Distance is in world units; counted in lengths of the given
  // direction it would be 2.25.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_TRUE(Vector3::Approximately(hit->point, {4.5f, 0, 0}, 1e-3f));
  EXPECT_TRUE(Vector3::Approximately(hit->normal, {-1, 0, 0}, 1e-3f));

  // Masking out layer 3 lets the ray pass through the near box to the far one's face at 10 - 0.5 =
  // 9.5.
  hit = physics.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, ~LayerMask::Layer(3));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &far);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);

  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 4.0f));            // too short
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {-1, 0, 0}, 100.0f));         // wrong way
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, 100.0f));          // no direction
  EXPECT_FALSE(physics.Raycast({5, 0, 0}, {0, 1, 0}, 100.0f, LayerMask::Layer(3)));  // starts inside

  const auto all = physics.RaycastAll({0, 0, 0}, {1, 0, 0}, 100.0f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, &near);
  EXPECT_EQ(all[1].collider, &far);
}

TEST_F(QueryTest, RaycastDownHitsMeshGround) {
  GameObject& ground = Object("pitch", {0, 0, 0});
  // The first two triangles make up the square. The third names vertex 99 where there are only
  // four, and the ground must still work without it.
  ground.AddComponent<MeshCollider>(std::vector<Vector3>{{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                    std::vector<int>{0, 2, 1, 0, 3, 2, 0, 1, 99});  // the last triangle is bad
  Step();
  const auto hit = physics.Raycast({1, 0.1f, 2}, Vector3::Down(), 0.2f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), &ground);
  EXPECT_NEAR(hit->distance, 0.1f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  // From 0.3 a ray of 0.2 ends 0.1 above the ground.
  EXPECT_FALSE(physics.Raycast({1, 0.3f, 2}, Vector3::Down(), 0.2f));
}

TEST_F(QueryTest, StaticColliderFollowsItsTransform) {
  BoxCollider& box = StaticBox("door", {0, 0, 0}, {1, 1, 1});
  Step();
  box.transform().SetPosition({10, 0, 0});
  // Until synced the query sees the last step's world, as documented.
  EXPECT_EQ(physics.OverlapSphere({10, 0, 0}, 0.1f).size(), 0u);
  physics.SyncTransforms();
  EXPECT_EQ(physics.OverlapSphere({10, 0, 0}, 0.1f).size(), 1u);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f).size(), 0u);

  // Scale and a moved parent count too.
  GameObject& parent = Object("stand", {0, 0, 20});
  box.transform().SetParent(&parent.transform(), false);
  box.transform().SetLocalPosition({0, 0, 0});
  // Scaled by 4, the box reaches 2 along x instead of 0.5, so the sphere at 1.8 finds it only if
  // the parent's scale counts.
  parent.transform().SetLocalScale({4, 1, 1});
  Step();
  EXPECT_EQ(physics.OverlapSphere({1.8f, 0, 20}, 0.1f).size(), 1u);
  // Only the parent moves; the box's local position stays zero, so its collider must follow
  // through the hierarchy.
  parent.transform().SetPosition({0, 0, 30});
  Step();
  EXPECT_EQ(physics.OverlapSphere({1.8f, 0, 30}, 0.1f).size(), 1u);
  EXPECT_EQ(physics.OverlapSphere({1.8f, 0, 20}, 0.1f).size(), 0u);
}

TEST_F(QueryTest, PartsOfOneBodyAreFoundAsTheirOwnColliders) {
  Floor();
  Ball ball = MakeBall({0, 3, 0}, 0.2f, 8);
  GameObject& arm = world.CreateObject("arm", &ball.object.transform());
  arm.layer = 9;
  arm.transform().SetLocalPosition({1, 0, 0});
  BoxCollider& armBox = arm.AddComponent<BoxCollider>(Vector3{0.4f, 0.4f, 0.4f});
  Step();

  // The arm has no Rigidbody of its own, so its collider belongs to the one on its parent.
  EXPECT_EQ(armBox.AttachedRigidbody(), &ball.body);
  auto found = physics.OverlapSphere({1, 3, 0}, 0.3f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &armBox);
  // The mask is tested against the arm's own layer 9, not layer 8 of the object that holds the
  // body.
  EXPECT_TRUE(physics.OverlapSphere({1, 3, 0}, 0.3f, LayerMask::Layer(8)).empty());
  const auto hit = physics.Raycast({1, 10, 0}, Vector3::Down());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &armBox);
  EXPECT_EQ(hit->rigidbody, &ball.body);

  // The two parts fall together.
  Step(30);
  EXPECT_NEAR(arm.transform().Position().x - ball.object.transform().Position().x, 1.0f, 1e-3f);
  EXPECT_LT(ball.object.transform().Position().y, 2.0f);
}

TEST_F(QueryTest, ChangedLayerCountsFromTheNextStep) {
  BoxCollider& box = StaticBox("box", {0, 0, 0}, {1, 1, 1}, 3);
  Step();
  box.gameObject().layer = 5;
  Step();
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 0.1f, LayerMask::Layer(3)).empty());
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f, LayerMask::Layer(5)).size(), 1u);
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, Vector3::Down(), 10.0f, LayerMask::Layer(5)));
  // And for the collision matrix: a ball on layer 4 now falls through it.
  physics.IgnoreLayerCollision(4, 5);
  Ball ball = MakeBall({0, 1, 0}, 0.11f, 4);
  // If the pair still collided, the ball would come to rest on the box at about 0.5 + 0.11 = 0.61.
  // One second of free fall takes it to about -4.
  Step(60);
  EXPECT_LT(ball.object.transform().Position().y, -1.0f);
}

TEST_F(QueryTest, DisabledColliderIsGone) {
  BoxCollider& box = StaticBox("box", {0, 0, 0}, {1, 1, 1});
  Step();
  // No Step comes between the changes below and their queries: disabling, enabling and destroying
  // must show at once, unlike a moved transform.
  box.SetEnabled(false);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 0.1f).empty());
  box.SetEnabled(true);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
  world.Destroy(box.gameObject());
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 0.1f).empty());
}

}  // namespace
}  // namespace soccer
