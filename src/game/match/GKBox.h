#pragma once

#include <span>

#include "net/NetworkBehaviour.h"

namespace soccer {

class GameManager;
class GameObject;

// A team's goal box: the networked object that watches the inside of its
// goal. Only the peer holding its state authority judges it; the master
// client takes the box over when that peer has left. It has no networked
// words: its timers are local to each peer.
class GKBox : public NetworkBehaviour {
 public:
  GameManager* gameManager = nullptr;
  GameObject* inGoal = nullptr;  // the goal volume: position, rotation and scale
  bool isBlue = false;
  float inGoalTimer = 0.0f;
  // While above 0 no goal is given here (a save, a goal just reported).
  float stopGoalScoreGKNearSave = 0.0f;

  // Master-client takeover of a box whose authority peer has left.
  void MCCheck();
  // Refreshes inGoalTimer from the goal volume.
  void CheckGoalHelper();

  bool TicksOnAllPeers() const override { return true; }
  std::span<const NamedMethod> Methods() const override;

 protected:
  void FixedUpdate() override;
  void FixedUpdateNetwork() override;
  void Spawned() override;
  void PlayerLeft(PlayerRef player) override;
};

}  // namespace soccer
