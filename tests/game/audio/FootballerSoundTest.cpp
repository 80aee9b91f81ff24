#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/TextLabel.h"
#include "game/GameHarness.h"
#include "game/audio/AnimEvents.h"
#include "game/audio/NameTag.h"
#include "game/audio/RootMotionHandler.h"

namespace soccer::gametest {
namespace {

// The footballer the arena spawns carries what its model's animations and its
// label need: the event receiver with a source and clips of its own, the
// label's follower, and the root-motion receiver for exactly as long as a
// celebration lasts.
TEST(FootballerSound, TheSpawnedFootballerHearsItsAnimationsAndCelebratesByRootMotion) {
  GameHarness net;
  net.botEnemies = 1;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(6.0);  // past the kick-off: it has stood and run on the spot
  int bots = 0;
  for (const Player* other : net.world(0).FindObjectsOfType<Player>())
    if (other->isBot) {
      ++bots;
      EXPECT_NE(other->playerGFX->GetComponent<AnimEvents>(), nullptr) << "a bot is as loud as anyone";
    }
  EXPECT_EQ(bots, 1);
  Player& p = net.local(0);
  ASSERT_NE(p.playerGFX, nullptr);
  const AnimEvents* events = p.playerGFX->GetComponent<AnimEvents>();
  ASSERT_NE(events, nullptr);
  ASSERT_NE(events->audio, nullptr);
  EXPECT_NE(events->kickWoosh, nullptr);
  EXPECT_FALSE(events->FootstepAudioClips.empty());
  EXPECT_NE(p.NameTag->gameObject().GetComponent<NameTag>(), nullptr);
  for (const LogEntry& e : net.world(0).log().Entries())
    EXPECT_EQ(e.text.find("no receiver for animation event"), std::string::npos) << e.text;

  World::Scope scope(net.world(0));
  p.Celebrate();
  net.Step(2);
  ASSERT_NE(p.rootMotion, nullptr);
  EXPECT_EQ(p.playerGFX->GetComponent<RootMotionHandler>(), p.rootMotion);
  net.StepSeconds(4.0);  // the dance ends after 3.8 s
  EXPECT_FALSE(p.Celebrating);
  EXPECT_EQ(p.rootMotion, nullptr);
  EXPECT_EQ(p.playerGFX->GetComponent<RootMotionHandler>(), nullptr);
}

}  // namespace
}  // namespace soccer::gametest
