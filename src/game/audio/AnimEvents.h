#pragma once

#include <span>
#include <vector>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace soccer {

class AudioSource;
struct AudioData;
class AudioClipBank;

// Takes the events placed in the footballer's animation clips: footsteps,
// landings, kick and move whooshes and the skill effects, each played as a
// one-shot from the footballer's model with its own volume and 3D range.
// The "random" handlers first pick a pitch from 0.8 to 1.2, and the others
// keep whatever pitch the source has, so a footstep right after a dash
// plays at the dash's pitch.
//
// Sits on the footballer's model, beside its Animator. The footballer
// supplies FootstepAudioClips and LandingAudioClip when it is built.
class AnimEvents : public Component, public AnimationEventReceiver {
 public:
  AudioSource* audio = nullptr;
  AudioClipPtr dragWoosh, dragDash, jump, kickWoosh, slide, powerShot, steal, direct;
  AudioClipPtr MysticWooshLong, AirSliceShort, Fear, DarkWoosh, LightFlareCast, BallBounce;
  std::vector<AudioClipPtr> FootstepAudioClips;
  AudioClipPtr LandingAudioClip;
  float moveForwardAnim = 0.0f;

  // Fills every clip from the sound data (the footballer template calls it).
  void Configure(const AudioData& data, AudioClipBank& bank);

  void OnFootstep(const AnimationEvent& event);
  void OnLand(const AnimationEvent& event);
  void KickWoosh();
  void Jump();
  void DragWoosh();
  void DragDash();
  void Slide();
  void PowerShot();
  void Steal();
  void Direct();
  void MysticWooshLongFunc();
  void AirSliceShortFunc();
  void FearFunc();
  void DarkWooshFunc();
  void LightFlareCastFunc();
  void BallBounceFunc();
  void CelebrateEvent(float forward) { moveForwardAnim = forward; }

  std::span<const AnimationEventHandler> AnimationEventHandlers() const override;

 private:
  void PlayAt(const AudioClipPtr& clip, float volume, float minDistance, float maxDistance, bool randomPitch);
};

}  // namespace soccer
