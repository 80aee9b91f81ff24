#pragma once

#include <span>
#include <string>

#include "game/input/GameplayInput.h"
#include "net/NetworkBehaviour.h"
#include "net/RpcInfo.h"

namespace soccer {

class Animator;
class GameObject;
class TextLabel;
class World;

// The footballer's three quick-chat messages. The owner's tick reads the
// number keys; each message goes to every peer, the sender included, which
// shows it over the footballer's head.
class QuickChat : public NetworkBehaviour {
 public:
  static constexpr float kCooldown = 2.0f;
  // Without a commsAnim to fade it, a message stays up this long.
  static constexpr float kShowSeconds = 2.5f;

  TextLabel* commsText = nullptr;
  Animator* commsAnim = nullptr;  // plays "PlayComm" when a message shows; may be absent
  float commCD = 0.0f;

  // Adds the chat and its label above the head to a footballer's root.
  static QuickChat& Attach(World& world, GameObject& footballer);

  // Once per simulation tick on the footballer's state authority.
  void CommsUpdate(const GameplayInput& input);
  void RPC_Comm(std::string comms, RpcInfo info = {});

  std::span<const RpcMethod> Rpcs() const override;

 protected:
  void Update() override;

 private:
  float shownFor_ = 0.0f;
};

}  // namespace soccer
