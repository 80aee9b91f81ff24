#pragma once

#include <memory>

namespace soccer {

class ReplayViewer;
class World;
struct ArenaData;
struct Replay;

// The scene that shows a recorded match: the stadium, one body per recorded
// footballer in its team's kit with its name over it, the ball, and the
// viewer's controls (timeline, pause, speed, goals, back).
class ReplayScene {
 public:
  // Past the arena scenes' build indices.
  static constexpr int kBuildIndex = 50;

  static ReplayViewer& Build(World& world, const ArenaData& arena, std::shared_ptr<const Replay> replay,
                             bool startAtFirstGoal, int backScene);
  // Registers the scene under kBuildIndex; it shows the World's ReplayChoice.
  static void Register(World& world, std::shared_ptr<const ArenaData> arena);
};

}  // namespace soccer
