#pragma once

#include <vector>

namespace soccer {

class GK;
class GameObject;
class Transform;
class World;
struct ArenaData;

// The stadium of an arena scene as objects: the pitch with its lines, the
// boundary walls, both goals with their frames and nets, the volumes the
// match reads (inside each net, each goalkeeper area), the painted keeper
// areas, the kick-off points and ball spots, the end-of-match line-up and
// camera pose, the spawn area, the main camera rig and the light; and the
// World's layer collision matrix.
class StadiumBuilder {
 public:
  struct Built {
    GameObject* redGoalInside = nullptr;
    GameObject* blueGoalInside = nullptr;
    GameObject* redKeeperArea = nullptr;
    GameObject* blueKeeperArea = nullptr;
    std::vector<Transform*> blueKickOff;  // team1Spawns
    std::vector<Transform*> redKickOff;   // team2Spawns
    Transform* blueBallSpot = nullptr;
    Transform* redBallSpot = nullptr;
    Transform* startingSpawn = nullptr;
    Transform* endCamera = nullptr;
    GameObject* cameraHolder = nullptr;  // the main camera's holder, overlooking the pitch
    GK* redKeeperMarker = nullptr;  // a line of each painted keeper area
    GK* blueKeeperMarker = nullptr;
  };

  static Built Build(World& world, const ArenaData& arena);
  static void ApplyCollisionMatrix(World& world, const ArenaData& arena);
};

}  // namespace soccer
