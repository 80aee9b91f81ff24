#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/GameHarness.h"
#include "game/bots/AIBot.h"
#include "game/bots/SpawnBots.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {

// A single-player match with the bots the menu's drop-downs ask for. The
// controllers' steps are called directly between frames where a case must
// see exactly what one decision does.
class BotMatch : public ::testing::Test {
 protected:
  void Start(int allies, int enemies) {
    net.botAllies = allies;
    net.botEnemies = enemies;
    net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  }
  World& w() { return net.world(0); }
  GameManager& gm() { return net.gm(0); }
  Ball& ball() { return net.ball(0); }
  Player& me() { return net.local(0); }
  // Every bot controller, in spawn order.
  std::vector<AIBot*> bots() { return w().FindObjectsOfType<AIBot>(); }

  void Place(Player& p, const Vector3& at) {
    p.moveController->Teleport(at);
    p.posTemp = Vector3::Zero();
  }
  void PlaceBall(const Vector3& at, const Vector3& velocity = Vector3::Zero()) {
    World::Scope scope(w());
    if (ball().curPossesor()) ball().Rpc_ChangePossesorToAll(nullptr, true);
    ball().rb->SetKinematic(false);
    ball().rb->SetPosition(at);
    ball().rb->SetVelocity(velocity);
    ball().transform().SetPosition(at);
    ball().vel = velocity;
  }
  void Give(Player& p) {
    World::Scope scope(w());
    ball().Rpc_ChangePossesorToAll(p.Object(), true);
  }
  GameplayInput& record(AIBot& bot) { return bot.playerInput->Record(); }

  GameHarness net;
};

}  // namespace soccer::gametest
