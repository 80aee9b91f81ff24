#pragma once

#include <span>
#include <string>
#include <string_view>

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
// shows it over the footballer's head in a bubble.
//
// The bubble is an animated object: on receipt its animator plays
// "PlayComm" (data/animations.json, "CommsBubble"), which moves the text up
// into place, holds it and lifts it away; the text shows exactly while that
// state plays, fading in over its first kPopSeconds and out over its last
// kFadeSeconds.
class QuickChat : public NetworkBehaviour {
 public:
  static constexpr float kCooldown = 2.0f;
  // Without a commsAnim to fade it, a message stays up this long.
  static constexpr float kShowSeconds = 2.5f;
  static constexpr std::string_view kBubbleController = "CommsBubble";
  static constexpr std::string_view kShowState = "PlayComm";
  static constexpr float kPopSeconds = 0.12f;
  static constexpr float kFadeSeconds = 0.4f;

  TextLabel* commsText = nullptr;
  Animator* commsAnim = nullptr;  // plays "PlayComm" when a message shows; may be absent
  float commCD = 0.0f;

  // The bubble's opacity at this point of the show state (0 … 1).
  static float BubbleAlpha(float secondsIn, float length);

  // Adds the chat and its label above the head to a footballer's root.
  static QuickChat& Attach(World& world, GameObject& footballer);

  // Once per simulation tick on the footballer's state authority.
  void CommsUpdate(const GameplayInput& input);
  void RPC_Comm(std::string comms, RpcInfo info = {});

  std::span<const RpcMethod> Rpcs() const override;

 protected:
  void LateUpdate() override;

 private:
  float shownFor_ = 0.0f;
};

}  // namespace soccer
