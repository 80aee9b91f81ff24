#include "game/ball/AuthorityHandler.h"

#include "engine/core/World.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"

namespace soccer {

std::span<const NamedMethod> AuthorityHandler::Methods() const {
  static const NamedMethod table[] = {Named<&AuthorityHandler::MCCheck>("MCCheck")};
  return table;
}

void AuthorityHandler::Spawned() {
  spawned = true;
  InvokeRepeating("MCCheck", 1.0f, 1.0f);
}

void AuthorityHandler::Despawned(NetworkRunner&, bool) {
  spawned = false;
  OnAuthorityGranted.clear();
  timeRequested = 0.0f;
}

void AuthorityHandler::RunGranted() {
  // A callback may ask again; what it adds waits for the next grant. The
  // lists that run are kept, one for each depth of such asking, so that a
  // grant allocates nothing once they have grown.
  if (runDepth_ >= running_.size()) {
    std::vector<Callback> granted;
    granted.swap(OnAuthorityGranted);
    for (Callback& callback : granted) callback();
    return;
  }
  std::vector<Callback>& granted = running_[runDepth_];
  granted.swap(OnAuthorityGranted);
  ++runDepth_;
  for (Callback& callback : granted) callback();
  --runDepth_;
  granted.clear();
}

void AuthorityHandler::RequestAuthority(bool ignoreIframe, Callback onAuthorityGranted) {
  if (!IsSpawned()) return;
  const GameManager* gm = GameManager::Instance();
  if (gm && gm->IsSpawned() && gm->GoalScored) return;  // nobody takes or shoots the ball after a goal
  OnAuthorityGranted.push_back(std::move(onAuthorityGranted));
  if (HasStateAuthority()) {
    RunGranted();
    return;
  }
  timeRequested = Runner()->SimulationTime();
  Request(ignoreIframe);
}

void AuthorityHandler::RequestAuthorityBypass(Callback onAuthorityGranted) {
  if (!IsSpawned()) return;
  OnAuthorityGranted.push_back(std::move(onAuthorityGranted));
  if (HasStateAuthority()) {
    RunGranted();
    return;
  }
  timeRequested = Runner()->SimulationTime();
  Request(true);
}

void AuthorityHandler::Request(bool ignoreIframe) {
  // Held back by the shot grace: the callback waits and expires unless the
  // authority arrives for another reason.
  if (ball && ball->IFramesShoot() > 0 && !ignoreIframe) return;
  isAuthorityChanging = true;
  Object()->RequestStateAuthority();
}

void AuthorityHandler::FixedUpdateNetwork() {
  if (OnAuthorityGranted.empty() || !HasStateAuthority()) return;
  RunGranted();
  timeRequested = 0.0f;
}

void AuthorityHandler::Render() {
  NetworkRunner* runner = Runner();
  if (runner->SimulationTime() - timeRequested <= kExpirySeconds) return;
  // A grant still on its way over a slow link is no refusal: ask again and wait another second.
  if (!OnAuthorityGranted.empty() && runner->RetryStateAuthorityRequest(*Object())) {
    timeRequested = runner->SimulationTime();
    return;
  }
  OnAuthorityGranted.clear();
  timeRequested = 0.0f;
  isAuthorityChanging = false;
}

void AuthorityHandler::StateAuthorityChanged() {
  if (IsSpawned() && isAuthorityChanging) isAuthorityChanging = false;
}

void AuthorityHandler::MCCheck() {
  NetworkRunner* runner = Runner();
  if (!spawned || !runner || !IsSpawned() || !runner->IsSharedModeMasterClient()) return;
  NetworkObject* holder = nullptr;
  if (!runner->TryGetPlayerObject(Object()->StateAuthority(), holder)) Object()->RequestStateAuthority();
}

}  // namespace soccer
