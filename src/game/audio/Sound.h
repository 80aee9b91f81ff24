#pragma once

#include <string>

#include "engine/audio/AudioClip.h"

namespace soccer {

class AudioMixerGroup;
class AudioSource;

// One named effect of the AudioManager: the clip, its base volume and pitch
// and how much each varies from play to play (a fraction of the base: 0.1
// means ±5 %), and the source made for it at start-up.
struct Sound {
  std::string name;
  AudioClipPtr clip;
  float volume = 0.75f;
  float volumeVariance = 0.1f;
  float pitch = 1.0f;
  float pitchVariance = 0.1f;
  bool loop = false;
  AudioMixerGroup* mixerGroup = nullptr;  // not used: the manager's group applies
  AudioSource* source = nullptr;
};

}  // namespace soccer
