/*
 * Turns the bots data file into one checked set of values per level, and copies such a set into a
 * controller. Load opens the file, FromFile walks its levels and spawner sections, and FromNode
 * reads one level. The order of kLevelNames must match BotLevel, because a name's index is used
 * both as the enum value and as the slot in the levels array.
 */
#include "game/bots/BotData.h"

#include <cmath>

#include "engine/data/DataFile.h"
#include "game/bots/AIBot.h"

namespace soccer {

namespace {
constexpr std::array<std::string_view, 3> kLevelNames{"easy", "normal", "hard"};
}

std::optional<BotLevel> BotLevelFromName(std::string_view name) {
  for (size_t i = 0; i < kLevelNames.size(); ++i)
    if (kLevelNames[i] == name) return static_cast<BotLevel>(i);
  return std::nullopt;
}

std::string_view BotLevelName(BotLevel level) { return kLevelNames[static_cast<size_t>(level)]; }

// shootFreq is not among the tuned values, so a controller keeps its own at every level.
void BotTuning::ApplyTo(AIBot& bot) const {
  bot.dribbleFreq = dribbleFreq;
  bot.passFreq = passFreq;
  bot.tackleFreq = tackleFreq;
  bot.shootAccuracyX = shootAccuracyX;
  bot.shootAccuracyY = shootAccuracyY;
  bot.reactionScale = reactionScale;
  bot.actionDelayMin = actionDelayMin;
  bot.actionDelayMax = actionDelayMax;
  bot.keeperReach = keeperReach;
}

BotTuning BotTuning::FromNode(const DataNode& c) {
  c.AllowOnly({"dribbleFreq", "passFreq", "tackleFreq", "shootAccuracyX", "shootAccuracyY", "reactionScale",
               "actionDelay", "keeperReach"});
  // Starts from the normal level's defaults, which reactionScale, actionDelay and keeperReach fall
  // back to when a level leaves them out.
  BotTuning out;
  out.dribbleFreq = c.GetIn("dribbleFreq", 0.0f, 1.0f);
  out.passFreq = c.GetIn("passFreq", 0.0f, 1.0f);
  out.tackleFreq = c.GetIn("tackleFreq", 0.0f, 1.0f);
  // Wider than the goal frame is still a shot, wider than the pitch is not.
  out.shootAccuracyX = c.GetIn("shootAccuracyX", 0.0f, 27.0f);
  out.shootAccuracyY = c.GetIn("shootAccuracyY", 0.0f, 10.0f);
  // A bot that never re-decides, or decides every frame, is no level of play.
  out.reactionScale = c.GetIn("reactionScale", 0.25f, 4.0f, out.reactionScale);
  if (const std::optional<DataNode> delay = c.Find("actionDelay")) {
    // The shape is checked before At(0) and At(1) are read.
    delay->Check(delay->IsArray() && delay->Size() == 2, "must be [min, max] in seconds");
    out.actionDelayMin = delay->At(0).As<float>();
    out.actionDelayMax = delay->At(1).As<float>();
    // [0.3, 0.6] passes, while [0.6, 0.3] fails because min exceeds max.
    delay->Check(out.actionDelayMin >= 0.05f && out.actionDelayMin <= out.actionDelayMax && out.actionDelayMax <= 3.0f,
                 "must be 0.05 <= min <= max <= 3 seconds");
  }
  out.keeperReach = c.GetIn("keeperReach", 1.0f, 10.0f, out.keeperReach);
  return out;
}

BotData BotData::Load(World& world) { return FromFile(DataFile::Load(world, "bots")); }

BotData BotData::FromFile(const DataFile& file) {
  const DataNode root = file.Root();
  root.AllowOnly({"levels", "spawner"});
  BotData out;
  const DataNode levels = root["levels"];
  levels.AllowOnly({kLevelNames[0], kLevelNames[1], kLevelNames[2]});
  for (size_t i = 0; i < kLevelNames.size(); ++i) out.levels[i] = BotTuning::FromNode(levels[kLevelNames[i]]);
  const DataNode s = root["spawner"];
  s.AllowOnly({"position"});
  out.spawnerPosition = s.Get<Vector3>("position");
  // The bounds are the same 45 along x and 27 along z that AIBot holds as the pitch's half length
  // and half width; a spawner exactly on the line passes.
  s["position"].Check(std::fabs(out.spawnerPosition.x) <= 45.0f && std::fabs(out.spawnerPosition.z) <= 27.0f &&
                          out.spawnerPosition.y >= 0.0f && out.spawnerPosition.y <= 5.0f,
                      "must be on the pitch, at most 5 m up");
  return out;
}

}  // namespace soccer
