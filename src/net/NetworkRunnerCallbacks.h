#pragma once

#include "net/PlayerRef.h"
#include "net/ShutdownReason.h"

namespace soccer {

class NetworkRunner;

// Notices for code that is not a network behaviour (menus, spawners).
// Register with NetworkRunner::AddCallbacks.
class NetworkRunnerCallbacks {
 public:
  virtual ~NetworkRunnerCallbacks() = default;
  virtual void OnPlayerJoined(NetworkRunner& /*runner*/, PlayerRef /*player*/) {}
  virtual void OnPlayerLeft(NetworkRunner& /*runner*/, PlayerRef /*player*/) {}
  virtual void OnShutdown(NetworkRunner& /*runner*/, ShutdownReason /*reason*/) {}
};

}  // namespace soccer
