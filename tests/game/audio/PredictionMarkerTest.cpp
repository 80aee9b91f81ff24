#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "game/GameHarness.h"
#include "game/player/PlayerCamera.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

// Two peers in a room; peer 0's player runs straight on with W held. Peer 1
// draws that footballer with its predicted-position marker, which must be
// ahead of the body in the direction it runs (the arena's own data, nothing
// set by the test but the ping).
TEST(PredictionMarker, ARunningRemoteFootballersMarkerLeadsItsBody) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "lead"));
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) != nullptr; }));
  {
    World::Scope scope(net.world(0));
    net.gm(0).SelectTeam(true);
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.local(0).TeamID.Get() == Team::Blue; }));
  net.StepSeconds(1.0);  // the join teleport is done
  Player& remote = *net.FootballerOf(0, 1);
  net.local(0).playerPing = 100;
  ASSERT_TRUE(net.StepUntil([&] { return remote.playerPing.Get() == 100; }));

  net.world(0).Service<InputService>().SetKey(KeyCode::W, true);
  net.StepSeconds(2.0);
  const Vector3 velocity = remote.moveController->RealVelocity();
  Vector3 flat(velocity.x, 0.0f, velocity.z);
  ASSERT_GT(flat.Magnitude(), 2.0f) << "the remote footballer is not seen running";
  const Vector3 lead = remote.ClientPrediction->Position() - remote.transform().Position();
  const float ahead = Vector3::Dot(lead, flat.Normalized());
  std::cout << "speed " << flat.Magnitude() << " m/s, marker ahead by " << ahead << " m\n";
  // A twentieth of a second of running, at least, after the marker's own glide.
  EXPECT_GT(ahead, 0.05f * flat.Magnitude());
  EXPECT_NEAR(lead.y, 0.0f, 0.01f);
}

}  // namespace
}  // namespace soccer::gametest
