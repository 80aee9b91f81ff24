#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "net/NetworkBehaviour.h"
#include "net/NetworkedLayout.h"

namespace soccer {

class Ball;

// Gets the ball's state authority for this peer and runs the waiting
// callbacks once it is here: at once when this peer already holds it,
// otherwise in the first tick that has it. A request still unanswered after
// one second of simulation time is sent again (a few times: a slow link is
// no refusal); one that went to another peer, or that the runner gave up,
// is dropped with its callbacks. Callers set their own cooldowns before they ask.
class AuthorityHandler : public NetworkBehaviour {
 public:
  using Callback = std::function<void()>;

  Ball* ball = nullptr;
  std::vector<Callback> OnAuthorityGranted;  // run in the order added
  float timeRequested = 0.0f;                // simulation seconds; 0 when none waits
  bool spawned = false;
  using NetworkedState = NetworkedLayout<
      NetworkedField<"isAuthorityChanging", bool>>;
  NetworkedState::Property<"isAuthorityChanging"> isAuthorityChanging{this};

  static constexpr float kExpirySeconds = 1.0f;

  // Refused without a word while a goal is being handled.
  void RequestAuthority(bool ignoreIframe, Callback onAuthorityGranted);
  // For the kick-off reset: no goal check, and the shot grace never holds it back.
  void RequestAuthorityBypass(Callback onAuthorityGranted);
  void Request(bool ignoreIframe);
  void MCCheck();

  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  bool TicksOnAllPeers() const override { return true; }
  std::span<const NamedMethod> Methods() const override;

 protected:
  void Spawned() override;
  void Despawned(NetworkRunner& runner, bool hasState) override;
  void FixedUpdateNetwork() override;
  void Render() override;
  void StateAuthorityChanged() override;

 private:
  void RunGranted();
  std::array<std::vector<Callback>, 4> running_;
  std::size_t runDepth_ = 0;
};

}  // namespace soccer
