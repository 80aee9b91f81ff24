#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "game/match/Team.h"

namespace soccer {

class GameObject;
class MeshRenderer;
class Player;
class World;

// What a footballer shows rather than simulates, worked out each frame on
// every peer: the chosen hair and glasses, the hair's two-colour gradient,
// and the animator's movement and keeper parameters. Also the intensity of
// the match music its owner hears.
class PlayerPresentation : public Component {
 public:
  // Half-way lines of the music: the ball this far past the centre in a
  // team's attacking direction makes that team's music intense.
  static constexpr float kIntenseX = 15.0f;
  static constexpr float kParameterDamping = 0.15f;  // seconds

  MeshRenderer* hairRend = nullptr;
  bool colorChanged = false;
  Vector3 RenderedVel;

  // Music intensity for a listener of team `self` when the ball is at x and
  // was last held (on this peer) by a footballer of team `lastHolder`. Blue
  // attacks toward negative x, Red toward positive x; the intensity follows
  // the attack of whoever held the ball, whichever side the listener is on.
  static float MusicIntensityTarget(Team self, Team lastHolder, float x);

  // Each frame on the footballer's input-authority peer, while the match runs.
  static void MusicIntensityUpdate(Player& player);

  // Adds the presentation parts to a footballer's root: this frame look with
  // the hairstyles and glasses on the head (hidden until chosen), the camera
  // rig and marker, and the quick chat.
  static void Attach(World& world, GameObject& footballer);

 protected:
  void Update() override;
};

}  // namespace soccer
