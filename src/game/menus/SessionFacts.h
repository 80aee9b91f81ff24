#pragma once

#include "engine/core/Component.h"
#include "game/session/ISessionFacts.h"
#include "net/NetworkRunnerCallbacks.h"

namespace soccer {

class NetworkRunner;

// Tells the progression what it needs to know about the session (single-
// player or not, how many are playing) while one runs: it sits beside the
// session runner, is registered by the game menu once the start succeeds and
// withdraws when the runner shuts down or goes away.
class SessionFacts : public Component, public ISessionFacts, public NetworkRunnerCallbacks {
 public:
  void Register();

  bool IsSinglePlayer() const override;
  int ActivePlayerCount() const override;

  void OnShutdown(NetworkRunner& runner, ShutdownReason reason) override;

 protected:
  void OnDestroy() override;

 private:
  void Withdraw();

  NetworkRunner* runner_ = nullptr;
  bool registered_ = false;
};

}  // namespace soccer
