#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/bots/BotData.h"

namespace soccer {

class World;

// The bot controller playing the player's own footballer, for runs with no
// one at the controls (a scripted run that must see a match through to its
// end). The footballer stays a human one: only its input record is filled.
class Autopilot : public Component {
 public:
  // A controller for the local footballer of the running match, on an object
  // of the scene, so it goes with the footballer it drives. Its id; 0 while
  // there is no spawned local footballer to drive.
  static ObjectId TakeOver(World& world, const BotTuning& tuning);

  BotTuning tuning;  // how the stand-in plays

 protected:
  // On a kept object: every match the run plays gets its own controller.
  void Update() override;

 private:
  ObjectId pilot_ = 0;
};

}  // namespace soccer
