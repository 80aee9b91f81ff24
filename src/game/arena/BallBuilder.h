#pragma once

namespace soccer {

class Ball;
class GameManager;
class World;
struct ArenaData;

// The match ball as a scene object: its body (a bouncy sphere on the ball
// layer), the larger reach volume the footballers' queries look for, the
// rolling visual, trail, kick and ring effects, the sound source, the eight
// strength curves of its shots, and its authority handler.
class BallBuilder {
 public:
  static constexpr int kSceneId = 2;

  static Ball& Build(World& world, const ArenaData& arena);
};

}  // namespace soccer
