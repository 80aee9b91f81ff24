#include "game/player/PlayerTuning.h"

#include <string>

#include "engine/data/DataFile.h"

namespace soccer {

namespace {

// The lower end of a range may not lie above its upper end: a charged shot
// weaker than a tap, or a curl that straightens as it charges, is a typo.
void CheckOrdered(const DataNode& group, const char* maxKey, float min, float max, const char* minKey) {
  group[maxKey].Check(min <= max, std::string("must not be below \"") + minKey + "\"");
}

}  // namespace

PlayerTuning PlayerTuning::Load(World& world) { return FromFile(DataFile::Load(world, "player")); }

PlayerTuning PlayerTuning::FromFile(const DataFile& file) {
  const DataNode root = file.Root();
  root.AllowOnly({"running", "dribbling", "shooting", "reach", "tackling", "goalkeeping", "camera"});
  PlayerTuning t;

  // Bounds: wide enough for any tuning pass, narrow enough that a slipped
  // digit (a speed of 700) is caught before it reaches a match.
  const DataNode run = root["running"];
  run.AllowOnly({"CelebrateSpeed", "SprintSpeedBall", "SprintSpeed", "UpGravity", "DownGravity", "RotationSpeed",
                 "GroundAcceleration"});
  t.CelebrateSpeed = run.GetIn("CelebrateSpeed", 0.0f, 100.0f);
  t.SprintSpeedBall = run.GetIn("SprintSpeedBall", 0.0f, 30.0f);
  t.SprintSpeed = run.GetIn("SprintSpeed", 0.0f, 30.0f);
  t.UpGravity = run.GetIn("UpGravity", 0.0f, 200.0f);
  t.DownGravity = run.GetIn("DownGravity", 0.0f, 200.0f);
  t.RotationSpeed = run.GetIn("RotationSpeed", 0.0f, 100.0f);
  t.GroundAcceleration = run.GetIn("GroundAcceleration", 0.0f, 100.0f);

  const DataNode drib = root["dribbling"];
  drib.AllowOnly({"speedDribbleDrag", "canPossessBallSpeed", "TapMinForce", "TapMaxForce", "MainForceLossMultiplier",
                  "UpForce"});
  t.speedDribbleDrag = drib.GetIn("speedDribbleDrag", 0.0f, 30.0f);
  t.canPossessBallSpeed = drib.GetIn("canPossessBallSpeed", 0.0f, 100.0f);
  t.TapMinForce = drib.GetIn("TapMinForce", 0.0f, 200.0f);
  t.TapMaxForce = drib.GetIn("TapMaxForce", 0.0f, 200.0f);
  CheckOrdered(drib, "TapMaxForce", t.TapMinForce, t.TapMaxForce, "TapMinForce");
  t.MainForceLossMultiplier = drib.GetIn("MainForceLossMultiplier", 0.0f, 5.0f);
  t.UpForce = drib.GetIn("UpForce", 0.0f, 100.0f);

  const DataNode shot = root["shooting"];
  shot.AllowOnly({"ShootMinForce", "ShootMaxForce", "ShootMinCurve", "ShootMaxCurve", "ChargeRate",
                  "kickRadiusMultiplier"});
  t.ShootMinForce = shot.GetIn("ShootMinForce", 0.0f, 200.0f);
  t.ShootMaxForce = shot.GetIn("ShootMaxForce", 0.0f, 200.0f);
  CheckOrdered(shot, "ShootMaxForce", t.ShootMinForce, t.ShootMaxForce, "ShootMinForce");
  t.ShootMinCurve = shot.GetIn("ShootMinCurve", 0.0f, 10.0f);
  t.ShootMaxCurve = shot.GetIn("ShootMaxCurve", 0.0f, 10.0f);
  CheckOrdered(shot, "ShootMaxCurve", t.ShootMinCurve, t.ShootMaxCurve, "ShootMinCurve");
  t.ChargeRate = shot.GetIn("ChargeRate", 0.0f, 10.0f);
  t.kickRadiusMultiplier = shot.GetIn("kickRadiusMultiplier", 0.0f, 5.0f);

  const DataNode reach = root["reach"];
  reach.AllowOnly({"PredictionMovementOffsetMultiplier", "PredictionBallMovementOffsetMultiplier",
                   "PredictionMovementRadiusMultiplier", "PredictionBallMovementRadiusMultiplier"});
  t.PredictionMovementOffsetMultiplier = reach.GetIn("PredictionMovementOffsetMultiplier", 0.0f, 10.0f);
  t.PredictionBallMovementOffsetMultiplier = reach.GetIn("PredictionBallMovementOffsetMultiplier", 0.0f, 10.0f);
  t.PredictionMovementRadiusMultiplier = reach.GetIn("PredictionMovementRadiusMultiplier", 0.0f, 10.0f);
  t.PredictionBallMovementRadiusMultiplier = reach.GetIn("PredictionBallMovementRadiusMultiplier", 0.0f, 10.0f);

  const DataNode tackle = root["tackling"];
  tackle.AllowOnly({"TackleCooldown", "HeaderForce", "TackleSpeed", "SlideTackleSpeed", "SlideTackleBallSpeed"});
  t.TackleCooldown = tackle.GetIn("TackleCooldown", 0.0f, 10.0f);
  t.HeaderForce = tackle.GetIn("HeaderForce", 0.0f, 200.0f);
  t.TackleSpeed = tackle.GetIn("TackleSpeed", 0.0f, 50.0f);
  t.SlideTackleSpeed = tackle.GetIn("SlideTackleSpeed", 0.0f, 50.0f);
  t.SlideTackleBallSpeed = tackle.GetIn("SlideTackleBallSpeed", 0.0f, 200.0f);

  const DataNode gk = root["goalkeeping"];
  gk.AllowOnly({"GKAutoDiveMultiplier", "GKTackleCooldown"});
  t.GKAutoDiveMultiplier = gk.GetIn("GKAutoDiveMultiplier", 0.0f, 20.0f);
  t.GKTackleCooldown = gk.GetIn("GKTackleCooldown", 0.0f, 10.0f);

  const DataNode camera = root["camera"];
  camera.AllowOnly({"FovMultipleir"});
  t.FovMultipleir = camera.GetIn("FovMultipleir", 0.1f, 5.0f);
  return t;
}

}  // namespace soccer
