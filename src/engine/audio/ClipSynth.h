#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace soccer {

// Makes the game's sounds from a few parameters each, so the game ships no
// audio files: whistle, crowd and goal cheer, kick and bounce thumps,
// footsteps, landing, the move and skill whooshes, and the match music.
// Every clip is the same on every run (its noise is seeded by its name).
//
// Music comes as pieces of three layers ("Music1_Calm", "Music1_Medium",
// "Music1_Intense"): the same chords, tempo and length, each a whole
// arrangement at its own energy, so a mixer can cross-fade between them
// while they play in step.
class ClipSynth {
 public:
  static constexpr int kSampleRate = 22050;

  // Every clip name it knows, sound effects first, then the music layers.
  static const std::vector<std::string>& Names();
  static bool Has(std::string_view name);
  // Seconds, known without synthesising; −1 for an unknown name.
  static float LengthOf(std::string_view name);
  // Null for an unknown name. Without samples the clip has only its length.
  static AudioClipPtr Make(std::string_view name, bool withSamples = true);
  // The music pieces, each as its {calm, medium, intense} layer names.
  static std::vector<std::vector<std::string>> MusicPieces();
  // Names of the footstep variations.
  static std::vector<std::string> FootstepNames();
};

}  // namespace soccer
