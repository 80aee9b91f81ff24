#pragma once

#include <string>

namespace soccer {

// A named bus sources play through; its volume scales theirs, and so does
// its parent's. Owned by the World's AudioSystem.
struct AudioMixerGroup {
  std::string name;
  float volume = 1.0f;
  bool mute = false;
  AudioMixerGroup* parent = nullptr;

  float EffectiveVolume() const {
    float v = 1.0f;
    int depth = 0;  // a parenting loop must not hang the mixer
    for (const AudioMixerGroup* g = this; g && depth < 16; g = g->parent, ++depth) v *= g->mute ? 0.0f : g->volume;
    return v;
  }
};

}  // namespace soccer
