/*
 * Runs two peers in one process, writes looks onto the footballer peer 0 owns, and checks that
 * they reach peer 1's copy of it. The values have to replicate first; then a presentation frame on
 * peer 1 switches on the chosen hair and glasses and writes the gradient into the hair's material.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/GameHarness.h"
#include "game/player/PlayerPresentation.h"

namespace soccer::gametest {
namespace {

// Peer 1 draws peer 0's footballer with the looks peer 0 chose.
TEST(PlayerLook, AnotherPeersFootballerShowsItsHairGlassesAndGradient) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "looks"));
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) != nullptr; }));
  Player& remote = *net.FootballerOf(0, 1);
  ASSERT_GE(remote.hairs.size(), 3u);
  ASSERT_GE(remote.glasses.size(), 2u);
  // Set before the first frame that sees them (the gradient is applied once).
  Player& owner = net.local(0);
  {
    World::Scope scope(net.world(0));
    owner.hairIndex = 2;
    owner.glassesIndex = 1;
    owner.hairColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    owner.hairColor2 = Color(0.0f, 0.0f, 1.0f, 1.0f);
    owner.hairGradient = 0.4f;
  }
  auto* look = remote.GetComponent<PlayerPresentation>();
  ASSERT_NE(look, nullptr);
  // Frames may already have run with the default looks, so both are put back to have the gradient
  // applied to the new hair.
  look->colorChanged = false;
  look->hairRend = nullptr;
  // Wait for the replicated indices first, then step twice so that presentation frames run with
  // them in place.
  ASSERT_TRUE(net.StepUntil([&] { return remote.hairIndex.Get() == 2 && remote.glassesIndex.Get() == 1; }));
  net.Step(2);
  EXPECT_TRUE(remote.hairs[2]->ActiveSelf());
  EXPECT_TRUE(remote.glasses[1]->ActiveSelf());
  ASSERT_EQ(look->hairRend, remote.hairs[2]->GetComponent<MeshRenderer>());
  const Material& m = look->hairRend->material;
  EXPECT_EQ(m.GetColor(Material::kTopColor, Color::White()), Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(m.GetColor(Material::kBottomColor, Color::White()), Color(0.0f, 0.0f, 1.0f, 1.0f));
  // The blend band ends at the gradient value and starts 0.1 below it: 0.4 gives 0.3 to 0.4.
  EXPECT_FLOAT_EQ(m.GetFloat(Material::kMinY), 0.3f);
  EXPECT_FLOAT_EQ(m.GetFloat(Material::kMaxY), 0.4f);
  // Only the chosen glasses show.
  for (size_t i = 0; i < remote.glasses.size(); ++i) {
    if (i == 1) continue;
    EXPECT_FALSE(remote.glasses[i]->ActiveSelf()) << i;
  }
}

}  // namespace
}  // namespace soccer::gametest
