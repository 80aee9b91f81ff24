/*
 * Builds clips with samples or with a length alone, so both kinds can report seconds and a sample
 * count.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace soccer {

// length_ is read from samples before the move because members initialise in declaration order;
// 24000 samples at 48000 give 0.5 s.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      length_(static_cast<float>(samples.size()) / static_cast<float>(std::max(1, sampleRate))),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, float lengthSeconds)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      length_(std::isfinite(lengthSeconds) ? std::max(0.0f, lengthSeconds) : 0.0f) {}

size_t AudioClip::SampleCount() const {
  if (!samples_.empty()) return samples_.size();
  return static_cast<size_t>(std::llround(static_cast<double>(length_) * sampleRate_));
}

}  // namespace soccer
