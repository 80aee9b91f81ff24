/*
 * Puts an AIBot on a separate object to steer the local footballer, and makes another once that
 * object is gone.
 */
#include "game/bots/Autopilot.h"

#include "engine/core/World.h"
#include "game/bots/AIBot.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"

namespace soccer {

ObjectId Autopilot::TakeOver(World& world, const BotTuning& tuning) {
  GameManager* gm = world.GetInstance<GameManager>();
  Player* me = gm ? gm->localPlayer : nullptr;
  if (!me || !me->IsSpawned() || !me->playerInput) return 0;
  GameObject& pilot = world.CreateObject("Autopilot");
  AIBot& bot = pilot.AddComponent<AIBot>();
  bot.player = me;
  bot.playerInput = me->playerInput;
  tuning.ApplyTo(bot);
  return pilot.Id();
}

void Autopilot::Update() {
  World& w = world();
  // TakeOver leaves 0 while no footballer has spawned, so each update tries again.
  if (pilot_ != 0 && w.FindById(pilot_)) return;
  pilot_ = TakeOver(w, tuning);
}

}  // namespace soccer
