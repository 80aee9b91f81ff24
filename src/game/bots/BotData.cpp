#include "game/bots/BotData.h"

#include <cmath>

#include "engine/data/DataFile.h"

namespace soccer {

BotData BotData::Load(World& world) { return FromFile(DataFile::Load(world, "bots")); }

BotData BotData::FromFile(const DataFile& file) {
  const DataNode root = file.Root();
  root.AllowOnly({"controller", "spawner"});
  BotData out;
  const DataNode c = root["controller"];
  c.AllowOnly({"dribbleFreq", "passFreq", "tackleFreq", "shootAccuracyX", "shootAccuracyY"});
  out.dribbleFreq = c.GetIn("dribbleFreq", 0.0f, 1.0f);
  out.passFreq = c.GetIn("passFreq", 0.0f, 1.0f);
  out.tackleFreq = c.GetIn("tackleFreq", 0.0f, 1.0f);
  // Wider than the goal frame is still a shot, wider than the pitch is not.
  out.shootAccuracyX = c.GetIn("shootAccuracyX", 0.0f, 27.0f);
  out.shootAccuracyY = c.GetIn("shootAccuracyY", 0.0f, 10.0f);
  const DataNode s = root["spawner"];
  s.AllowOnly({"position"});
  out.spawnerPosition = s.Get<Vector3>("position");
  s["position"].Check(std::fabs(out.spawnerPosition.x) <= 45.0f && std::fabs(out.spawnerPosition.z) <= 27.0f &&
                          out.spawnerPosition.y >= 0.0f && out.spawnerPosition.y <= 5.0f,
                      "must be on the pitch, at most 5 m up");
  return out;
}

}  // namespace soccer
