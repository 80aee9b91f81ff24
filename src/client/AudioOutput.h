#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soccer {

// The SDL2 sound device, fed from the main thread: once a frame the client
// asks the mixer for just enough stereo samples to keep a short queue ahead
// of the device. Without a device everything here is a quiet no-op, so a
// machine with no sound card still plays.
class AudioOutput {
 public:
  // Fills `frames` interleaved stereo float frames (left, right, ...).
  using Mixer = std::function<void(float* stereo, int frames)>;

  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // False, with the reason in Error(), when there is no usable device.
  bool Open(int sampleRate = 48000);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  int SampleRate() const { return sampleRate_; }
  const std::string& Error() const { return error_; }

  // Tops the device queue up to `aheadSeconds` of sound from the mixer.
  // Returns the frames mixed this call.
  int Pump(const Mixer& mix, float aheadSeconds = 0.06f);

 private:
  uint32_t device_ = 0;
  int sampleRate_ = 0;
  bool initialisedAudio_ = false;
  std::vector<float> buffer_;
  std::string error_;
};

}  // namespace soccer
