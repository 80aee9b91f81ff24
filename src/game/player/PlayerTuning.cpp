/*
 * Fills a PlayerTuning from a data file, driven by tables instead of code per field. FromFile
 * first refuses unknown groups, then for each group refuses unknown keys and reads the known ones
 * within their bounds. Only when all values are in does it compare the minimum and maximum pairs,
 * so a returned tuning has passed every check. Load merely finds the file and hands it on.
 */
#include "game/player/PlayerTuning.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataFile.h"

namespace soccer {

namespace {

// One row ties a key in the file to the field it fills. The member pointer lets a single loop in
// FromFile write any field, so a new value needs a row here and no reading code.
struct Key {
  std::string_view group;
  std::string_view name;
  float PlayerTuning::*field;
  float min, max;
};

// Every key of the file, by group. Bounds: wide enough for any tuning pass,
// narrow enough that a slipped digit (a speed of 700) is caught before it
// reaches a match.
constexpr Key kKeys[] = {
    {"running", "CelebrateSpeed", &PlayerTuning::CelebrateSpeed, 0.0f, 100.0f},
    {"running", "SprintSpeedBall", &PlayerTuning::SprintSpeedBall, 0.0f, 30.0f},
    {"running", "SprintSpeed", &PlayerTuning::SprintSpeed, 0.0f, 30.0f},
    {"running", "UpGravity", &PlayerTuning::UpGravity, 0.0f, 200.0f},
    {"running", "DownGravity", &PlayerTuning::DownGravity, 0.0f, 200.0f},
    {"running", "RotationSpeed", &PlayerTuning::RotationSpeed, 0.0f, 100.0f},
    {"running", "GroundAcceleration", &PlayerTuning::GroundAcceleration, 0.0f, 100.0f},
    {"dribbling", "speedDribbleDrag", &PlayerTuning::speedDribbleDrag, 0.0f, 30.0f},
    {"dribbling", "canPossessBallSpeed", &PlayerTuning::canPossessBallSpeed, 0.0f, 100.0f},
    {"dribbling", "TapMinForce", &PlayerTuning::TapMinForce, 0.0f, 200.0f},
    {"dribbling", "TapMaxForce", &PlayerTuning::TapMaxForce, 0.0f, 200.0f},
    {"dribbling", "MainForceLossMultiplier", &PlayerTuning::MainForceLossMultiplier, 0.0f, 5.0f},
    {"dribbling", "UpForce", &PlayerTuning::UpForce, 0.0f, 100.0f},
    {"shooting", "ShootMinForce", &PlayerTuning::ShootMinForce, 0.0f, 200.0f},
    {"shooting", "ShootMaxForce", &PlayerTuning::ShootMaxForce, 0.0f, 200.0f},
    {"shooting", "ShootMinCurve", &PlayerTuning::ShootMinCurve, 0.0f, 10.0f},
    {"shooting", "ShootMaxCurve", &PlayerTuning::ShootMaxCurve, 0.0f, 10.0f},
    {"shooting", "ChargeRate", &PlayerTuning::ChargeRate, 0.0f, 10.0f},
    {"shooting", "kickRadiusMultiplier", &PlayerTuning::kickRadiusMultiplier, 0.0f, 5.0f},
    {"reach", "PredictionMovementOffsetMultiplier", &PlayerTuning::PredictionMovementOffsetMultiplier, 0.0f, 10.0f},
    {"reach", "PredictionBallMovementOffsetMultiplier", &PlayerTuning::PredictionBallMovementOffsetMultiplier, 0.0f,
     10.0f},
    {"reach", "PredictionMovementRadiusMultiplier", &PlayerTuning::PredictionMovementRadiusMultiplier, 0.0f, 10.0f},
    {"reach", "PredictionBallMovementRadiusMultiplier", &PlayerTuning::PredictionBallMovementRadiusMultiplier, 0.0f,
     10.0f},
    {"tackling", "TackleCooldown", &PlayerTuning::TackleCooldown, 0.0f, 10.0f},
    {"tackling", "HeaderForce", &PlayerTuning::HeaderForce, 0.0f, 200.0f},
    {"tackling", "TackleSpeed", &PlayerTuning::TackleSpeed, 0.0f, 50.0f},
    {"tackling", "SlideTackleSpeed", &PlayerTuning::SlideTackleSpeed, 0.0f, 50.0f},
    {"tackling", "SlideTackleBallSpeed", &PlayerTuning::SlideTackleBallSpeed, 0.0f, 200.0f},
    {"goalkeeping", "GKAutoDiveMultiplier", &PlayerTuning::GKAutoDiveMultiplier, 0.0f, 20.0f},
    {"goalkeeping", "GKTackleCooldown", &PlayerTuning::GKTackleCooldown, 0.0f, 10.0f},
    {"camera", "FovMultipleir", &PlayerTuning::FovMultipleir, 0.1f, 5.0f},
};

// A field added to PlayerTuning but not here would silently keep its default.
static_assert(sizeof(PlayerTuning) == std::size(kKeys) * sizeof(float), "every PlayerTuning field has a key");

// The lower end of a range may not lie above its upper end: a charged shot
// weaker than a tap, or a curl that straightens as it charges, is a typo.
struct Ordered {
  // The names locate the node and word the error, while the pointers fetch the values already
  // read; both must mean the same two fields. Equal ends are allowed.
  std::string_view group;
  std::string_view minKey, maxKey;
  float PlayerTuning::*min;
  float PlayerTuning::*max;
};
constexpr Ordered kOrdered[] = {
    {"dribbling", "TapMinForce", "TapMaxForce", &PlayerTuning::TapMinForce, &PlayerTuning::TapMaxForce},
    {"shooting", "ShootMinForce", "ShootMaxForce", &PlayerTuning::ShootMinForce, &PlayerTuning::ShootMaxForce},
    {"shooting", "ShootMinCurve", "ShootMaxCurve", &PlayerTuning::ShootMinCurve, &PlayerTuning::ShootMaxCurve},
};

// FromFile walks this list, so each group used in kKeys must appear here too. The size assertion
// counts only fields and keys: a row with an unlisted group would pass it, yet never be read.
constexpr std::string_view kGroups[] = {"running",  "dribbling",   "shooting", "reach",
                                        "tackling", "goalkeeping", "camera"};

// Unknown keys are faults: a misspelt one must not leave its value at the default.
void RefuseUnknown(const DataNode& node, const std::vector<std::string_view>& known) {
  // Checks the names at one level only, so FromFile calls it for the root and again for each
  // group.
  for (const auto& [key, child] : node.Members()) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    std::string list;
    // Builds the quoted list for the message; the first name gets no comma. An unknown key in
    // "camera" reports (known: "FovMultipleir").
    for (const std::string_view k : known) list += (list.empty() ? "\"" : ", \"") + std::string(k) + "\"";
    child.Fail("is not a known key (known: " + list + ")");
  }
}

}  // namespace

PlayerTuning PlayerTuning::Load(World& world) { return FromFile(DataFile::Load(world, "player")); }

PlayerTuning PlayerTuning::FromFile(const DataFile& file) {
  const DataNode root = file.Root();
  RefuseUnknown(root, {std::begin(kGroups), std::end(kGroups)});
  // Starts from the defaults in the header; the loop below writes the values read from the file
  // over them.
  PlayerTuning t;
  for (const std::string_view name : kGroups) {
    const DataNode group = root[name];
    std::vector<std::string_view> keys;
    // The group's names are collected before anything is read, so a misspelt key is reported as
    // such before its correct name is looked up.
    for (const Key& k : kKeys)
      if (k.group == name) keys.push_back(k.name);
    RefuseUnknown(group, keys);
    for (const Key& k : kKeys)
      if (k.group == name) t.*k.field = group.GetIn(k.name, k.min, k.max);
  }
  // Runs after the loop because both ends must have been read. TapMinForce 35 and TapMaxForce 30
  // each lie within 0 to 200, but 35 <= 30 fails here, and the error is raised on TapMaxForce,
  // naming TapMinForce as the value it must not be below.
  for (const Ordered& o : kOrdered)
    root[o.group][o.maxKey].Check(t.*o.min <= t.*o.max, "must not be below \"" + std::string(o.minKey) + "\"");
  return t;
}

}  // namespace soccer
