/*
 * Coins turns its target object on or off during each world step according to the page objects in
 * its list, and the test steps the world before every check.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/progression/Coins.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Coins, LabelShowsWhileAnyOfItsPagesIs) {
  World world;
  GameObject& label = world.CreateObject("CoinLabel");
  GameObject& shop = world.CreateObject("Shop");
  GameObject& looks = world.CreateObject("Looks");
  Coins& coins = world.CreateObject("CoinSwitch").AddComponent<Coins>();
  coins.target = &label;
  world.Step(kFrame);
  EXPECT_FALSE(label.ActiveSelf()) << "an empty list hides it";
  // One active page is enough, so the label stays while looks is on and goes when both are off.
  coins.requiredObjects = {&shop, &looks};
  world.Step(kFrame);
  EXPECT_TRUE(label.ActiveSelf());
  shop.SetActive(false);
  world.Step(kFrame);
  EXPECT_TRUE(label.ActiveSelf());
  looks.SetActive(false);
  world.Step(kFrame);
  EXPECT_FALSE(label.ActiveSelf());
}

}  // namespace
}  // namespace soccer
