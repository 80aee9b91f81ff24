#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace soccer {

class AudioSource;

// The match music: three layers of the same piece (calm, medium, intense)
// always playing together, in step, mixed by an intensity from 0 to 1 that
// glides toward the target the local footballer sets every frame. Each piece
// plays three times, then the next one follows, round the list.
class AdaptiveMusicManager : public Component {
 public:
  static constexpr int kPlaysPerPiece = 3;

  struct Mix {
    float calm, medium, intense;
  };

  AudioSource* calmSource = nullptr;
  AudioSource* mediumSource = nullptr;
  AudioSource* intenseSource = nullptr;
  std::vector<AudioClipPtr> calmClips;
  std::vector<AudioClipPtr> mediumClips;
  std::vector<AudioClipPtr> intenseClips;
  float volume = 1.0f;
  float lerpSpeed = 1.0f;
  float intensity = 0.0f;
  float targetIntensity = 0.0f;
  int currentTrackIndex = 0;
  bool isPlaying = false;
  int loopCount = 0;

  void SetIntensity(float newTarget);
  // The three layer volumes at intensity i: 0 is calm alone, 0.5 medium
  // alone, 1 intense alone, with straight cross-fades between, so no more
  // than two layers are ever heard together.
  static Mix Blend(float i, float volume);

  void PlayCurrentTrack();
  void NextTrack();
  void UpdateVolumeBlending();

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace soccer
