#pragma once

#include <gtest/gtest.h>

#include "game/GameHarness.h"

namespace soccer::gametest {

// The single-player footballer with its real actions, past the kick-off;
// other footballers are bots of this peer. Calls are made directly so each
// case sees exactly the timers it sets.
class SinglePlayerFootball : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    net.StepSeconds(5.0);
  }
  Player& me() { return net.local(0); }
  Ball& ball() { return net.ball(0); }

  Player& SpawnFootballer(Team team, const Vector3& at) {
    World& w = net.world(0);
    RegisterTestBot(w);
    Player& p = *net.runner(0)->Spawn("TestBot", at)->GetComponent<Player>();
    p.TeamID = team;
    net.Step();
    return p;
  }

  GameHarness net;
};

}  // namespace soccer::gametest
