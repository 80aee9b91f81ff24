#include <gtest/gtest.h>

#include "BotFixture.h"

namespace soccer::gametest {
namespace {

// In single-player every kick is applied by this peer, whose own footballer
// is the human: a bot's kick must be recorded as the bot's alone, or the
// player is credited with goals and assists the bots made.
TEST_F(BotMatch, ABotsKickIsRecordedAsTheBotsNotThePlayers) {
  Start(1, 1);
  net.StepSeconds(5.0);
  Player* ally = nullptr;
  Player* enemy = nullptr;
  for (AIBot* bot : bots()) (bot->player->TeamID.Get() == Team::Blue ? ally : enemy) = bot->player;
  ASSERT_NE(ally, nullptr);
  ASSERT_NE(enemy, nullptr);
  // Both bots stand far from their boxes: neither holds a keeper slot.
  Place(*ally, {0, 0, 20});
  Place(*enemy, {0, 0, -20});
  Place(me(), {0, 0, 0});
  net.Step();
  World::Scope scope(w());
  Ball& b = ball();
  b.LastTouchedBlue = b.SecondLastTouchedBlue = b.LastTouchedRed = b.SecondLastTouchedRed = nullptr;

  b.ShootBall({0, 0.5f, -20}, {10, 0, 0}, Vector3::Zero(), 0, enemy, false);
  EXPECT_EQ(b.LastTouchedRed, enemy);
  EXPECT_EQ(b.LastTouchedBlue, nullptr);  // the player did not touch it

  b.ShootBall({0, 0.5f, 20}, {-10, 0, 0}, Vector3::Zero(), 0, ally, false);
  EXPECT_EQ(b.LastTouchedBlue, ally);
  EXPECT_EQ(b.SecondLastTouchedBlue, nullptr);
  EXPECT_EQ(b.LastTouchedRed, nullptr);  // a Blue kick clears Red's as any shooter's does

  // The ally's goal is no assist of the player's: a plain goal notice, no points.
  const int before = me().score;
  me().timers.PassSuccessTimer = 0.0f;
  me().ScoredGoalCheck(true);
  EXPECT_EQ(me().score.Get(), before);

  // The player's own kick is still the player's, on top of the ally's.
  b.ShootBall({0, 0.5f, 0}, {-10, 0, 0}, Vector3::Zero(), 0, &me(), false);
  EXPECT_EQ(b.LastTouchedBlue, &me());
  EXPECT_EQ(b.SecondLastTouchedBlue, ally);
}

}  // namespace
}  // namespace soccer::gametest
