#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/ball/StrengthCurve.h"

namespace soccer {

class DataFile;
class World;

// A box volume as the arena places it: centre and full size, axis-aligned.
struct ArenaBox {
  std::string name;
  Vector3 center;
  Vector3 size;
  Vector3 euler;  // degrees; walls only (a sloped cap), volumes stay upright
};

// One goal: the goal line's x, the volume inside the net (goal judging and
// the in-net braking) and the goalkeeper area in front of it.
struct ArenaGoal {
  float lineX = 0.0f;
  ArenaBox inside;
  ArenaBox keeperArea;
};

struct ArenaScene {
  int index = 0;
  std::string name;
  int playersToStart = 0;  // 0 for a scene without a match
};

// Everything data/arena.json says about the stadium, the templates and the
// match settings, checked when loaded: any problem throws DataError naming
// the file and the key. The numbers are what an editor would set; the
// builders in this folder turn them into objects.
struct ArenaData {
  // Physics layers.
  int footballerLayer = 8;
  int ballLayer = 9;
  int ballReachLayer = 10;
  int groundLayer = 11;
  std::vector<std::pair<int, int>> ignoredLayerPairs;

  // Pitch: x −halfLength … halfLength, z −halfWidth … halfWidth.
  float halfLength = 45.0f;
  float halfWidth = 27.0f;
  float lineWidth = 0.15f;
  float centreCircleRadius = 9.15f;
  ArenaBox ground;
  float groundFriction = 0.6f;
  float groundBounciness = 0.35f;

  std::vector<ArenaBox> walls;
  float wallFriction = 0.3f;
  float wallBounciness = 0.6f;

  // Goals: Red's at −x, Blue's at +x.
  float goalWidth = 8.0f;
  float goalHeight = 3.0f;
  float goalDepth = 2.5f;
  float postThickness = 0.2f;
  float netThickness = 0.1f;
  float frameBounciness = 0.55f;
  float netBounciness = 0.05f;
  ArenaGoal redGoal;
  ArenaGoal blueGoal;

  // Kick-off: points per team, entry 0 nearest the centre; the two ball spots.
  std::vector<Vector3> blueKickOff;
  std::vector<Vector3> redKickOff;
  Vector3 blueBallSpot;
  Vector3 redBallSpot;

  // Match end: where footballers line up and where the camera looks from.
  std::vector<Vector3> endPoints;
  Vector3 endCameraPosition;
  Vector3 endCameraEuler;

  // Where a joining footballer appears.
  Vector3 spawnCenter;
  float spawnRadius = 3.0f;

  // Footballer template.
  float footballerRadius = 0.4f;
  float footballerHeight = 1.8f;
  Vector3 ballRefPoint, kickPoint, passPoint, headerPoint, dribblePoint, flickPoint, footPoint;
  Vector3 cameraPivot, cameraHandle, skillCamera, nameTag;
  // How many pings ahead of its body a remote footballer's marker leads (the
  // ping is capped at 100 ms). The marker glides after its target and lags
  // about 80 ms itself, so 1 would barely lead at all.
  float predictionLead = 2.0f;
  ArenaBox aimingBox;

  // Ball template.
  float ballRadius = 0.2f;
  float ballMass = 0.45f;
  float ballFriction = 0.5f;
  float ballBounciness = 0.6f;
  float ballReachRadius = 0.6f;
  Vector3 ballStart;
  std::vector<StrengthCurve> strengthCurves;  // exactly kStrengthCurves

  // Game menu settings.
  int maxPlayerCount = 8;
  std::string version = "1";
  std::string videoChannelURL;
  std::string communityChatURL;

  // Match settings.
  std::vector<std::string> animationNames;

  std::vector<ArenaScene> scenes;

  static constexpr size_t kStrengthCurves = 8;
  static constexpr size_t kMinKickOffPoints = 3;
  static constexpr size_t kMinEndPoints = 7;
  static constexpr size_t kMaxAnimationNames = 200;

  // data/arena.json from the World's assets directory.
  static ArenaData Load(World& world);
  static ArenaData FromFile(const DataFile& file);

  const ArenaScene* Scene(int index) const;
  // The layer named in the file ("footballers", "ball", "ballReach", "ground", "default").
  int LayerNamed(std::string_view name) const;
};

}  // namespace soccer
