/*
 * Offers the runner on its own object to the World as ISessionFacts: Register does so only for a
 * running runner, and shutdown or destruction takes it back.
 */
#include "game/menus/SessionFacts.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/NetworkRunner.h"

namespace soccer {

void SessionFacts::Register() {
  runner_ = GetComponent<NetworkRunner>();
  if (!runner_ || !runner_->IsRunning() || registered_) return;
  runner_->AddCallbacks(*this);
  world().SetInstance<ISessionFacts>(this);
  registered_ = true;
}

bool SessionFacts::IsSinglePlayer() const { return runner_ && runner_->IsSinglePlayer(); }

int SessionFacts::ActivePlayerCount() const {
  return runner_ && runner_->IsRunning() ? static_cast<int>(runner_->ActivePlayers().size()) : 0;
}

void SessionFacts::Withdraw() {
  if (!registered_) return;
  // Cleared first, so a shutdown followed by OnDestroy withdraws once, and a later Register can
  // succeed again.
  registered_ = false;
  world().ClearInstance<ISessionFacts>(this);
}

void SessionFacts::OnShutdown(NetworkRunner& runner, ShutdownReason) {
  if (&runner != runner_) return;
  runner.RemoveCallbacks(*this);
  Withdraw();
}

void SessionFacts::OnDestroy() {
  // The runner on the same object is going too; nothing of it is touched.
  Withdraw();
}

}  // namespace soccer
