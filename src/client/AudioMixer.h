#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soccer {

struct AudioVoice;

// One sound to mix, as the audio model reports it for this frame.
struct MixVoice {
  uint64_t key = 0;  // the same sound keeps the same key from frame to frame
  const float* samples = nullptr;  // mono
  size_t sampleCount = 0;
  int sampleRate = 48000;
  double position = 0.0;  // where the model says playback is, in samples
  float gain = 1.0f;
  float pitch = 1.0f;
  float pan = 0.0f;  // -1 left … 1 right
  bool loop = false;
};

// Mixes the audible voices into the stereo stream the sound device plays.
// The model moves playback on once a frame; the device wants a continuous
// stream, so each sound carries on from where its last mix ended, and only
// jumps to the model's position when the sound was restarted or the two
// have drifted apart (a stalled frame).
class AudioMixer {
 public:
  explicit AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {}

  // The audio model's voices as mixer voices. A source's clip and its
  // one-shots of the same clip are told apart by their order, which the
  // model keeps (the clip first, one-shots oldest first). Voices without
  // samples (lengths only) are left out.
  static void FromVoices(const std::vector<AudioVoice>& voices, std::vector<MixVoice>& out);

  // Overwrites `frames` interleaved stereo frames.
  void Mix(const std::vector<MixVoice>& voices, float* stereo, int frames);
  size_t Tracks() const { return tracks_.size(); }

  // More than this apart from the model and the mix follows the model.
  static constexpr double kMaxDriftSeconds = 0.25;

 private:
  struct Track {
    uint64_t key;
    double modelPosition;  // what the model said last time
    double mixPosition;    // where our stream has got to
    bool seen;
  };
  int outputRate_;
  std::vector<Track> tracks_;
};

}  // namespace soccer
