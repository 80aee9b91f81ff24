#pragma once

#include "engine/core/Component.h"

namespace soccer {

class Button;
class MatchRecorder;

// The end of a match offers to watch its goals again: while the match
// controller says the match has ended and the recording holds a goal, a
// button shows over the line-up. Pressing it takes the recording as it is,
// leaves the session the way the menu does, and the load that follows
// opens the replay scene at the first goal instead of the arena.
// Lives beside the recorder, on its object kept across scene loads.
class WatchGoalsOffer : public Component {
 public:
  MatchRecorder* recorder = nullptr;

  void Watch();

 protected:
  void LateUpdate() override;

 private:
  bool HasGoal() const;
  uint32_t canvas_ = 0;  // object id of the offer's canvas, 0 when not shown
};

}  // namespace soccer
