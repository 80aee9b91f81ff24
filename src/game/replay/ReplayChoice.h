#pragma once

#include <memory>

namespace soccer {

class World;
struct Replay;

// Which recording the replay scene shows when it opens, and where its back
// button leads: set by whoever opens it (the command line, the end of a
// match). world.Service<ReplayChoice>().
class ReplayChoice {
 public:
  explicit ReplayChoice(World&) {}

  std::shared_ptr<const Replay> replay;
  bool startAtFirstGoal = false;
  int backScene = 0;
  // The next arena scene to load opens the viewer instead, once: the end of a
  // match leaves the session and the menu's reload then lands here.
  bool openOnNextArena = false;
};

}  // namespace soccer
