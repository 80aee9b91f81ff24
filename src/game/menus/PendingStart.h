#pragma once

namespace soccer {

class World;

// A start the game menu was asked for in a scene that does not play it
// (single player pressed on the online arena's menu): the scene that does
// is loaded, and its menu takes the start from here. It lives in the World,
// not in a store, so a start never outlives the run that asked for it.
// world.Service<PendingStart>().
class PendingStart {
 public:
  explicit PendingStart(World& /*world*/) {}

  void Ask(int startCondition) { condition_ = startCondition; }
  // The condition asked for, once; -1 when none is waiting.
  int Take() {
    const int c = condition_;
    condition_ = -1;
    return c;
  }

 private:
  int condition_ = -1;
};

}  // namespace soccer
