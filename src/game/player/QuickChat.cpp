#include "game/player/QuickChat.h"

#include "engine/anim/Animator.h"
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
  GameObject& label = world.CreateObject("CommsText");
  label.transform().SetParent(&footballer.transform(), false);
  label.transform().SetLocalPosition({0.0f, 2.6f, 0.0f});  // above the name tag
  chat.commsText = &label.AddComponent<TextLabel>();
  return chat;
}

void QuickChat::CommsUpdate(const GameplayInput& input) {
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
  if (SendRpc<&QuickChat::RPC_Comm>(info, comms)) return;
  if (commsText) commsText->text = std::move(comms);
  if (commsAnim) commsAnim->Play("PlayComm");
  shownFor_ = 0.0f;
}

void QuickChat::Update() {
  if (commsAnim || !commsText || commsText->text.empty()) return;
  shownFor_ += world().time().frameDeltaTime;
  if (shownFor_ >= kShowSeconds) commsText->text.clear();
}

}  // namespace soccer
