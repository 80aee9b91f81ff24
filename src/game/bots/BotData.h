#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/math/Vector3.h"

namespace soccer {

class AIBot;
class DataFile;
class DataNode;
class World;

// How hard the enemy bots play, chosen on the single-player menu.
enum class BotLevel { Easy = 0, Normal = 1, Hard = 2 };

// "easy", "normal" or "hard"; none for anything else.
std::optional<BotLevel> BotLevelFromName(std::string_view name);
std::string_view BotLevelName(BotLevel level);

// One level's values for the bot controller. The defaults are the normal
// level, the controller as it has always played.
struct BotTuning {
  float dribbleFreq = 0.3f;    // per action decision with the ball, probability 0 … 1
  float passFreq = 0.3f;
  float tackleFreq = 0.5f;     // per action decision near an opponent on the ball
  float shootAccuracyX = 2.0f;  // metres either side of the goal's centre
  float shootAccuracyY = 1.0f;  // metres below the goal's reference point
  float reactionScale = 1.0f;   // stretches the movement decisions' hold times
  float actionDelayMin = 0.3f;  // seconds between action decisions
  float actionDelayMax = 0.6f;
  float keeperReach = 5.0f;     // metres: a keeper in stance dives at a ball this near

  void ApplyTo(AIBot& bot) const;
  static BotTuning FromNode(const DataNode& node);
};

// data/bots.json: the computer footballers' values per level (how often a
// bot dribbles, passes and tackles, how wide its shots spread, how quickly
// it reacts) and where the bot spawner stands. Checked when loaded; a
// problem throws DataError.
struct BotData {
  std::array<BotTuning, 3> levels{};  // indexed by BotLevel
  Vector3 spawnerPosition{0.0f, 0.5f, 22.0f};

  const BotTuning& Level(BotLevel level) const { return levels[static_cast<size_t>(level)]; }
  const BotTuning& Normal() const { return Level(BotLevel::Normal); }

  static BotData Load(World& world);
  static BotData FromFile(const DataFile& file);
};

}  // namespace soccer
