#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ComponentRef.h"
#include "game/match/Team.h"
#include "net/NetworkRunnerCallbacks.h"

namespace soccer {

class NetworkObject;
class NetworkRunner;

// Watches the session as this peer sees it, once a frame after the network
// render step, and writes the trace's state events: the session joined and
// left, network objects appearing and going, footballers changing team, the
// match starting, the score and the ball's possessor changing. Events that
// are moments rather than states (kickoff, notice, a start that failed)
// are written where they happen. Lives on an object kept across scene loads.
class TraceRecorder : public Component, public NetworkRunnerCallbacks {
 public:
  void OnShutdown(NetworkRunner& runner, ShutdownReason reason) override;
  void OnPlayerLeft(NetworkRunner& runner, PlayerRef player) override;

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Seen {
    Team team = Team::None;
    int authority = 0;  // state authority of a scene object
  };

  void Joined(NetworkRunner& runner);
  void Spawn(NetworkObject& object);
  void ForgetObjects();

  NetworkRunner* runner_ = nullptr;  // the session being watched
  ComponentRef runnerRef_;
  std::map<uint32_t, Seen> objects_;
  std::vector<NetworkObject*> live_;  // this frame's live objects, kept so a frame allocates none
  bool started_ = false;
  int scoreBlue_ = 0;
  int scoreRed_ = 0;
  uint32_t possessor_ = 0;
};

}  // namespace soccer
