/*
 * Turns the audio model's voices into one interleaved stereo block. FromVoices gives each voice
 * that has samples a key, and Mix uses that key to find the track holding the position its last
 * call reached. Each voice then adds its resampled, panned samples onto the zeroed buffer. Tracks
 * whose key did not come up are dropped at the end of the call, so playback state lasts only while
 * a voice keeps being reported.
 */
#include "client/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/AudioSystem.h"

namespace soccer {

void AudioMixer::FromVoices(const std::vector<AudioVoice>& voices, std::vector<MixVoice>& out) {
  out.clear();
  for (size_t i = 0; i < voices.size(); ++i) {
    const AudioVoice& v = voices[i];
    if (!v.clip || !v.clip->HasSamples()) continue;
    uint64_t occurrence = 0;
    // Counts earlier voices with the same source and clip, so three equal voices get 0, 1 and 2
    // and their keys differ.
    for (size_t j = 0; j < i; ++j)
      if (voices[j].source == v.source && voices[j].clip == v.clip) ++occurrence;
    const uint64_t key = std::hash<const void*>()(v.source) * 1000003u ^ std::hash<const void*>()(v.clip.get()) ^
                         (occurrence << 48);
    out.push_back({key, v.clip->Samples().data(), v.clip->Samples().size(), v.clip->SampleRate(), v.samplePosition,
                   v.gain, v.pitch, v.pan, v.loop});
  }
}

void AudioMixer::Mix(const std::vector<MixVoice>& voices, float* stereo, int frames) {
  std::fill(stereo, stereo + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  for (Track& t : tracks_) t.seen = false;
  for (const MixVoice& v : voices) {
    // A voice skipped here leaves its track unseen, so the track is erased below.
    if (!v.samples || v.sampleCount == 0 || v.sampleRate <= 0 || !(v.pitch > 0.0f)) continue;
    auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.key == v.key; });
    const double drift = kMaxDriftSeconds * v.sampleRate;
    if (it == tracks_.end()) {
      tracks_.push_back({v.key, v.position, v.position, true});
      it = tracks_.end() - 1;
    } else {
      // A model that went backwards restarted the sound; one far from our
      // stream (a stalled frame, a seek) is followed. A looping sound's
      // positions wrap, so distance is measured around the loop.
      const double length = static_cast<double>(v.sampleCount);
      double apart = std::fabs(it->mixPosition - v.position);
      // With a length of 48000, positions 47900 and 100 are 47800 apart directly but 200 around
      // the loop.
      if (v.loop) apart = std::min(apart, length - std::fmod(apart, length));
      const bool restarted = !v.loop && v.position + 1.0 < it->modelPosition;
      if (restarted || apart > drift) it->mixPosition = v.position;
      it->modelPosition = v.position;
      it->seen = true;
    }
    // Pan by balance: the centre keeps full level on both sides.
    const float left = v.gain * std::min(1.0f, 1.0f - v.pan);
    const float right = v.gain * std::min(1.0f, 1.0f + v.pan);
    // Input samples per output frame: a 24000 Hz clip on a 48000 Hz device at pitch 1 advances by
    // 0.5.
    const double step = static_cast<double>(v.sampleRate) / outputRate_ * v.pitch;
    const double length = static_cast<double>(v.sampleCount);
    double pos = it->mixPosition;
    for (int f = 0; f < frames; ++f) {
      if (v.loop) {
        pos = std::fmod(pos, length);
        if (pos < 0.0) pos += length;
      } else if (pos >= length - 1.0) {
        // Parked at the end, a finished sound adds nothing on later calls unless the checks above
        // move it back.
        pos = length;
        break;
      }
      const size_t i = static_cast<size_t>(pos);
      const size_t j = i + 1 < v.sampleCount ? i + 1 : (v.loop ? 0 : i);
      const float frac = static_cast<float>(pos - static_cast<double>(i));
      const float s = v.samples[i] + (v.samples[j] - v.samples[i]) * frac;
      stereo[2 * f] += s * left;
      stereo[2 * f + 1] += s * right;
      pos += step;
    }
    it->mixPosition = pos;
  }
  tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return !t.seen; }), tracks_.end());
}

}  // namespace soccer
