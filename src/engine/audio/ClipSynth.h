#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace soccer {

// Makes the game's sounds from a few parameters each, so the game ships no
// audio files: whistle, crowd and goal cheer, kick and bounce thumps,
// footsteps, landing, the move and skill whooshes. Every clip is the same on
// every run (its noise is seeded by its name). The layered match music is
// the game's own (game/audio/MusicSynth), made from its data.
class ClipSynth {
 public:
  static constexpr int kSampleRate = 22050;

  // Every clip name it knows.
  static const std::vector<std::string>& Names();
  static bool Has(std::string_view name);
  // Seconds, known without synthesising; −1 for an unknown name.
  static float LengthOf(std::string_view name);
  // Null for an unknown name. Without samples the clip has only its length.
  static AudioClipPtr Make(std::string_view name, bool withSamples = true);
  // Names of the footstep variations.
  static std::vector<std::string> FootstepNames();
};

}  // namespace soccer
