/*
 * Sends preset chat messages and shows them over the footballer's head. CommsUpdate turns button
 * input into RPC_Comm calls under one shared cooldown; the receiving side of RPC_Comm sets the
 * label's text and restarts the show. LateUpdate then fades the text and clears it at the end, an
 * empty text meaning that nothing is showing.
 */
#include "game/player/QuickChat.h"

#include <algorithm>
#include <memory>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/math/Mathf.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/TextLabel.h"
#include "net/NetworkRunner.h"

namespace soccer {

std::span<const RpcMethod> QuickChat::Rpcs() const {
  static const RpcMethod table[] = {
      MakeRpc<&QuickChat::RPC_Comm>("RPC_Comm", RpcSources::StateAuthority, RpcTargets::All),
  };
  return table;
}

QuickChat& QuickChat::Attach(World& world, GameObject& footballer) {
  QuickChat& chat = footballer.AddComponent<QuickChat>();
  // The animator stands above the name tag; the text is its "Bubble" bone.
  GameObject& anchor = world.CreateObject("CommsAnim");
  anchor.transform().SetParent(&footballer.transform(), false);
  anchor.transform().SetLocalPosition({0.0f, 2.6f, 0.0f});
  GameObject& label = world.CreateObject("Bubble");
  label.transform().SetParent(&anchor.transform(), false);
  chat.commsText = &label.AddComponent<TextLabel>();
  // Without a controller commsAnim stays null, which is what sends LateUpdate down its timed path.
  if (std::shared_ptr<const AnimatorController> controller =
          world.Service<AnimationLibrary>().Controller(kBubbleController))
    chat.commsAnim = &anchor.AddComponent<Animator>(std::move(controller));
  else
    world.log().Warning("QuickChat: no \"CommsBubble\" animation; messages show for a fixed time");
  return chat;
}

// For a length of 2, 0.06 s in gives 0.5 on the way in and 1.8 s gives 0.5 on the way out. The
// smaller ramp wins, so a show too short for both never jumps. The negated tests also turn NaN
// into 0.
float QuickChat::BubbleAlpha(float secondsIn, float length) {
  if (!(secondsIn >= 0.0f) || !(secondsIn < length)) return 0.0f;
  const float in = Mathf::Clamp01(secondsIn / kPopSeconds);
  const float out = Mathf::Clamp01((length - secondsIn) / kFadeSeconds);
  return std::min(in, out);
}

void QuickChat::CommsUpdate(const GameplayInput& input) {
  // Without a runner no time passes, so a running cooldown stands still.
  commCD -= Runner() ? Runner()->DeltaTime() : 0.0f;
  if (commCD > 0.0f) return;
  // Every button pressed in the same tick sends its message.
  if (input.A1) {
    commCD = kCooldown;
    RPC_Comm("传球");
  }
  if (input.A2) {
    commCD = kCooldown;
    RPC_Comm("很好");
  }
  if (input.A3) {
    commCD = kCooldown;
    RPC_Comm("抱歉");
  }
}

void QuickChat::RPC_Comm(std::string comms, RpcInfo info) {
  // When SendRpc takes the call as a send, nothing is shown here; the lines below serve the
  // delivered message.
  if (SendRpc<&QuickChat::RPC_Comm>(info, comms)) return;
  if (commsText) commsText->text = std::move(comms);
  // A new message starts the show again, even over one still showing.
  if (commsAnim) commsAnim->Play(kShowState, 0, 0.0f);
  shownFor_ = 0.0f;
}

void QuickChat::LateUpdate() {
  if (!commsText || commsText->text.empty()) return;
  if (!commsAnim) {
    shownFor_ += world().time().frameDeltaTime;
    if (shownFor_ >= kShowSeconds) commsText->text.clear();
    return;
  }
  // After the animator's own update: the bubble is what "PlayComm" says.
  const AnimatorStateInfo state = commsAnim->GetCurrentStateInfo(0);
  if (!state.IsName(kShowState) || state.normalizedTime >= 1.0f) {
    commsText->text.clear();
    return;
  }
  // normalizedTime is a fraction of the state, so multiplying by its length gives the seconds
  // BubbleAlpha expects.
  commsText->color.a = BubbleAlpha(state.normalizedTime * state.length, state.length);
}

}  // namespace soccer
