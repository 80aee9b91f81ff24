#include <gtest/gtest.h>

#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/audio/AdaptiveMusicManager.h"
#include "game/player/PlayerPresentation.h"

namespace soccer::gametest {
namespace {

TEST(MusicIntensity, FollowsTheAttackOfTheTeamThatLastHeldTheBall) {
  struct Case {
    Team self, last;
    float x, target;
  };
  const Case cases[] = {
      // Blue attacks toward negative x.
      {Team::Blue, Team::Blue, -15.01f, 1.0f},
      {Team::Blue, Team::Blue, -15.0f, 0.5f},
      {Team::Blue, Team::Blue, 14.99f, 0.5f},
      {Team::Blue, Team::Blue, 15.0f, 0.0f},
      // Red toward positive x; the edges fall the other way.
      {Team::Blue, Team::Red, 15.0f, 0.5f},
      {Team::Blue, Team::Red, 15.01f, 1.0f},
      {Team::Blue, Team::Red, -14.99f, 0.5f},
      {Team::Blue, Team::Red, -15.0f, 0.0f},
      // A Red listener hears the same music as a Blue one.
      {Team::Red, Team::Blue, -15.0f, 0.5f},
      {Team::Red, Team::Blue, 15.0f, 0.0f},
      {Team::Red, Team::Red, 20.0f, 1.0f},
      // No team on either side: calm.
      {Team::None, Team::Blue, -20.0f, 0.0f},
      {Team::Blue, Team::None, -20.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(TeamName(c.self)) + " listening, " + std::string(TeamName(c.last)) + " at " +
                 std::to_string(c.x));
    EXPECT_FLOAT_EQ(PlayerPresentation::MusicIntensityTarget(c.self, c.last, c.x), c.target);
  }
}

// A single-player match: the owner's frame sets the music's target from the ball.
TEST(MusicIntensity, TheOwnersFrameSetsTheTargetWhileTheMatchRuns) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).GameStarted.Get(); }, 900));
  World& w = net.world(0);
  AdaptiveMusicManager* music = w.FindObjectOfType<AdaptiveMusicManager>();
  ASSERT_NE(music, nullptr);
  Player& me = net.local(0);
  Ball& ball = net.ball(0);

  struct Case {
    float x, target;
  };
  for (const Case c : {Case{-15.0f, 0.5f}, Case{15.0f, 0.0f}, Case{-30.0f, 1.0f}}) {
    SCOPED_TRACE(c.x);
    {
      World::Scope scope(w);
      BallTestAccess::lastPossesedByClientSide(ball) = &me;
      me.TeamID = Team::Blue;
      Vector3 at = ball.transform().Position();
      at.x = c.x;
      ball.transform().SetPosition(at);
      PlayerPresentation::MusicIntensityUpdate(me);
    }
    EXPECT_FLOAT_EQ(music->targetIntensity, c.target);
  }
  // Nobody has held the ball on this peer: calm.
  {
    World::Scope scope(w);
    BallTestAccess::lastPossesedByClientSide(ball) = nullptr;
    PlayerPresentation::MusicIntensityUpdate(me);
  }
  EXPECT_FLOAT_EQ(music->targetIntensity, 0.0f);
}

}  // namespace
}  // namespace soccer::gametest
