#pragma once

#include <memory>

#include "game/arena/FootballerTemplate.h"
#include "game/bots/BotData.h"
#include "game/player/PlayerTuning.h"

namespace soccer {

class World;
struct ArenaData;
struct AudioData;

// Puts the game into a World: the scenes by build index (0 the main menu,
// 1 the online arena, 2 the single-player arena) and the templates the
// networking layer spawns ("Player", the footballer; "SessionRunner", the
// session runner). Each arena scene holds the stadium, the match
// controller with its HUD, the ball, the two goal boxes and the game menu.
class ArenaScenes {
 public:
  static constexpr int kMainMenu = 0;
  static constexpr int kOnlineArena = 1;
  static constexpr int kSinglePlayerArena = 2;

  // Scene ids of the arena's network objects, the same on every peer.
  static constexpr uint32_t kGameManagerSceneId = 1;
  static constexpr uint32_t kRedGoalBoxSceneId = 3;
  static constexpr uint32_t kBlueGoalBoxSceneId = 4;
  static constexpr uint32_t kBotSpawnerSceneId = 5;

  struct Options {
    // Who adds the footballer's Player component (tests observe their own).
    FootballerTemplate::AddPlayer addPlayer;
    // The bots' editor values; read from data/bots.json when not given.
    std::shared_ptr<const BotData> bots;
    // The footballers' editor values; read from data/player.json when not given.
    std::shared_ptr<const PlayerTuning> tuning;
  };

  // Reads data/arena.json of the World's assets (throws DataError when it
  // is bad) and registers everything.
  static std::shared_ptr<const ArenaData> Register(World& world, Options options = {});
  static void Register(World& world, std::shared_ptr<const ArenaData> arena, Options options = {});

  // Builds an arena scene into the World as it stands (what the arena
  // scenes' builders run).
  // Without sound data it reads data/sounds.json and data/music.json itself.
  static void BuildArena(World& world, const ArenaData& arena, int playersToStart, const BotData& bots = {},
                         const AudioData* audio = nullptr);
};

}  // namespace soccer
