#pragma once

#include <array>

#include "engine/audio/AudioClip.h"
#include "game/audio/AudioData.h"

namespace soccer {

// Makes the three layers of a music piece from its data: calm (a soft pad
// and a bass note a bar), medium (plus a walking bass, the tune and
// off-beat hats) and intense (plus drums, driving bass and the tune an
// octave up). All three have exactly the same number of samples, so sources
// started together stay in step to the sample, and each is a whole
// arrangement, so any cross-fade between neighbours sounds like one band.
class MusicSynth {
 public:
  static constexpr int kSampleRate = 22050;
  enum class Layer { Calm, Medium, Intense };

  // Seconds: 8 bars of 4 beats at the piece's tempo.
  static float Length(const AudioData::MusicPiece& piece);
  // "<piece>_Calm" and so on. Without samples the clip has only its length
  // (headless runs, where only "has it ended" matters).
  static AudioClipPtr Make(const AudioData::MusicPiece& piece, Layer layer, bool withSamples = true);
};

}  // namespace soccer
