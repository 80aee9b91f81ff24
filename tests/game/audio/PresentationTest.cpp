/*
 * Tests four small presentation components, each in a world of its own: timed removal, bobbing,
 * turning and page switching. The first three are driven by stepping the world at a fixed frame
 * time, while the page switch acts at once when called.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "game/audio/DestroyAfter.h"
#include "game/audio/RotateObject.h"
#include "game/audio/UIChange.h"
#include "game/audio/UIMove.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Presentation, DestroyAfterRemovesItsObjectOnTime) {
  World world;
  GameObject& o = world.CreateObject("Spark");
  o.AddComponent<DestroyAfter>();
  // The id is kept because the reference is no longer valid once the object has been destroyed.
  const ObjectId id = o.Id();
  // The checks at 1.95 s and 2.05 s bracket a default life of two seconds.
  world.RunFor(1.95f, kFrame);
  EXPECT_NE(world.FindById(id), nullptr);
  world.RunFor(0.1f, kFrame);
  EXPECT_EQ(world.FindById(id), nullptr);
}

TEST(Presentation, UIMoveBobsAroundWhereItStarted) {
  World world;
  GameObject& o = world.CreateObject("Arrow");
  o.transform().SetLocalPosition({5, 1, 0});
  UIMove& move = o.AddComponent<UIMove>();
  move.YMove = 2.0f;
  move.Speed = 3.0f;
  world.RunFor(0.5f, kFrame);
  // The height follows from the component's own angle. After half a second at speed 3 the angle is
  // 1.5 rad, so the height is 1 + 2 × sin 1.5, about 2.995.
  EXPECT_NEAR(o.transform().LocalPosition().y, 1.0f + std::sin(move.angle) * 2.0f, 1e-5f);
  EXPECT_NEAR(move.angle, 3.0f * 0.5f, 1e-3f);
  EXPECT_EQ(o.transform().LocalPosition().x, 5.0f);
}

TEST(Presentation, RotateObjectTurnsAboutTheVerticalFromARandomStart) {
  World world;
  GameObject& a = world.CreateObject("A");
  a.AddComponent<RotateObject>();
  GameObject& b = world.CreateObject("B");
  b.AddComponent<RotateObject>();
  const float startA = a.transform().EulerAngles().y;
  EXPECT_NE(startA, b.transform().EulerAngles().y) << "each copy starts at its own angle";
  world.RunFor(0.5f, kFrame);
  // The turn is 90 degrees a second. DeltaAngle takes care of the wrap at 360: from 350 to 35 is
  // still 45.
  EXPECT_NEAR(Mathf::DeltaAngle(startA, a.transform().EulerAngles().y), 45.0f, 0.1f);
  EXPECT_NEAR(a.transform().EulerAngles().x, 0.0f, 1e-3f);
}

TEST(Presentation, UIChangeHidesOldPagesThenShowsNewOnes) {
  World world;
  GameObject& menu = world.CreateObject("Menu");
  GameObject& shop = world.CreateObject("Shop");
  shop.SetActive(false);
  UIChange& change = world.CreateObject("Button").AddComponent<UIChange>();
  change.OldUI = {&menu, &shop};
  // The shop stands in both lists to prove the order, hide before show, and the null entry has to
  // be skipped.
  change.NewUI = {&shop, nullptr};
  change.UIchange();
  EXPECT_FALSE(menu.ActiveSelf());
  EXPECT_TRUE(shop.ActiveSelf()) << "a page in both lists ends up shown";
}

}  // namespace
}  // namespace soccer
