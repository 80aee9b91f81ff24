#pragma once

#include "engine/math/Vector3.h"

namespace soccer {

class DataFile;
class World;

// data/bots.json: the computer footballers' editor values (how often a bot
// dribbles, passes and tackles, how wide its shots spread) and where the
// bot spawner stands. Checked when loaded; a problem throws DataError.
struct BotData {
  float dribbleFreq = 0.3f;    // per action decision with the ball, probability 0 … 1
  float passFreq = 0.3f;
  float tackleFreq = 0.5f;     // per action decision near an opponent on the ball
  float shootAccuracyX = 2.0f;  // metres either side of the goal's centre
  float shootAccuracyY = 1.0f;  // metres below the goal's reference point
  Vector3 spawnerPosition{0.0f, 0.5f, 22.0f};

  static BotData Load(World& world);
  static BotData FromFile(const DataFile& file);
};

}  // namespace soccer
