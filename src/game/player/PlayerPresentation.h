#pragma once

#include "game/match/Team.h"

namespace soccer {

class GameObject;
class Player;
class World;

// What a footballer shows rather than simulates, worked out from its state
// each frame: for now the intensity of the match music its owner hears.
class PlayerPresentation {
 public:
  // Half-way lines of the music: the ball this far past the centre in a
  // team's attacking direction makes that team's music intense.
  static constexpr float kIntenseX = 15.0f;

  // Music intensity for a listener of team `self` when the ball is at x and
  // was last held (on this peer) by a footballer of team `lastHolder`. Blue
  // attacks toward negative x, Red toward positive x; the intensity follows
  // the attack of whoever held the ball, whichever side the listener is on.
  static float MusicIntensityTarget(Team self, Team lastHolder, float x);

  // Each frame on the footballer's input-authority peer, while the match runs.
  static void MusicIntensityUpdate(Player& player);

  // Adds the presentation parts to a footballer's root: the camera rig and
  // marker, and the quick chat.
  static void Attach(World& world, GameObject& footballer);
};

}  // namespace soccer
