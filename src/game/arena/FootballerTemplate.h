#pragma once

#include <functional>

namespace soccer {

class GameObject;
class Player;
class PlayerLooks;
class World;
struct ArenaData;
struct AudioData;
struct PlayerTuning;

// The footballer as its template builds it: a capsule character controller
// about 1.8 m tall, the animated body (the rig of data/animations.json with
// its skin and kit boxes), the camera rig, the kick points and the ball
// reference point in front of the feet, the aiming box ahead, the name and
// score labels and the markers; with Player, PlayerInput and SkillPlayer.
// With sound data the model also plays its animation events (footsteps,
// kick whooshes, skill effects) from an audio source of its own.
class FootballerTemplate {
 public:
  // Adds the Player component: the footballer itself, or a test's subclass.
  using AddPlayer = std::function<Player&(GameObject&)>;

  // Without tuning the footballer keeps PlayerTuning's defaults.
  static GameObject& Build(World& world, const ArenaData& arena, const AddPlayer& addPlayer = {},
                           const AudioData* audio = nullptr, const PlayerTuning* tuning = nullptr);
  // The animated body alone under `model` (bones, boxes by material slot, the
  // Animator): what a replay shows of a footballer.
  static void BuildBody(World& world, GameObject& model, PlayerLooks& looks);
};

}  // namespace soccer
