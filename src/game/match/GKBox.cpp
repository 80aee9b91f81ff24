#include "game/match/GKBox.h"

#include "engine/core/World.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"

namespace soccer {

std::span<const NamedMethod> GKBox::Methods() const {
  static const NamedMethod table[] = {Named<&GKBox::MCCheck>("MCCheck")};
  return table;
}

void GKBox::Spawned() { InvokeRepeating("MCCheck", 1.0f, 1.0f); }

void GKBox::FixedUpdate() {
  stopGoalScoreGKNearSave -= world().time().fixedDeltaTime;  // not clamped
}

void GKBox::MCCheck() {
  NetworkRunner* runner = Runner();
  if (!runner || !IsSpawned() || !runner->IsSharedModeMasterClient()) return;
  NetworkObject* holder = nullptr;
  if (!runner->TryGetPlayerObject(Object()->StateAuthority(), holder)) Object()->RequestStateAuthority();
}

}  // namespace soccer
