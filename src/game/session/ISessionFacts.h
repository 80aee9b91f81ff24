#pragma once

namespace soccer {

class World;

// What the reward counters need to know about the running session. The
// networking layer's session runner implements it and registers itself for
// its World while a session runs:
//   world.SetInstance<ISessionFacts>(this);   // on start
//   world.ClearInstance<ISessionFacts>(this); // on shutdown
// Kept this narrow so progression code never depends on the networking layer.
class ISessionFacts {
 public:
  virtual ~ISessionFacts() = default;
  // The session runs in single-player mode (everything local, bots).
  virtual bool IsSinglePlayer() const = 0;
  // Players active in the session now, the local one included.
  virtual int ActivePlayerCount() const = 0;
};

}  // namespace soccer
