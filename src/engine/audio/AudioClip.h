#pragma once

#include <memory>
#include <string>
#include <vector>

namespace soccer {

// A sound: mono float samples at a sample rate. A clip may carry no samples
// and only a length (headless runs need "has it ended", not the sound).
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  // A clip of this length without samples.
  AudioClip(std::string name, int sampleRate, float lengthSeconds);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  float Length() const { return length_; }  // seconds
  size_t SampleCount() const;                // samples the length spans
  bool HasSamples() const { return !samples_.empty(); }
  const std::vector<float>& Samples() const { return samples_; }
  // One sample; silence past the end or when the clip has no samples.
  float Sample(size_t index) const { return index < samples_.size() ? samples_[index] : 0.0f; }

 private:
  std::string name_;
  int sampleRate_;
  float length_;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace soccer
