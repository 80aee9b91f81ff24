#pragma once

namespace soccer {

class GameObject;
class World;
struct ArenaData;
struct AudioData;
struct BotData;
struct PlayerTuning;

// The computer footballer: the footballer template with an AIBot on its
// own object (which makes it a bot), the controller's editor values from
// data/bots.json, and the bot's own camera at head height with its shaker.
// The camera is never drawn: only its pose matters, as shots and passes go
// along its forward axis.
class BotTemplate {
 public:
  // With sound data the bot plays its animation events as every footballer does.
  static GameObject& Build(World& world, const ArenaData& arena, const BotData& bots,
                           const AudioData* audio = nullptr, const PlayerTuning* tuning = nullptr);
};

}  // namespace soccer
