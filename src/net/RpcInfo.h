#pragma once

#include "net/PlayerRef.h"

namespace soccer {

class NetworkBehaviour;

// Passed as the last argument of every RPC method. Game code calls the
// method without it; the runner fills it in when it delivers the call.
struct RpcInfo {
  PlayerRef Source;            // the player whose peer sent the call
  bool IsInvokeLocal = false;  // the sender ran it itself, inside the send

 private:
  friend class NetworkBehaviour;
  friend class NetworkRunner;
  bool delivering_ = false;  // set on the runner's call that runs the body
};

}  // namespace soccer
