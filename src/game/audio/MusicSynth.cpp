#include "game/audio/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Mathf.h"

namespace soccer {

namespace {

constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;
constexpr float kRate = static_cast<float>(MusicSynth::kSampleRate);

// One sine period in a table: a lookup per sample instead of a std::sin.
struct SineTable {
  static constexpr int kSize = 4096;
  std::array<float, kSize> v{};
  SineTable() {
    for (int i = 0; i < kSize; ++i) v[static_cast<size_t>(i)] = std::sin(2.0f * Mathf::PI * static_cast<float>(i) / kSize);
  }
};
const SineTable& Sine() {
  static const SineTable table;  // immutable once built
  return table;
}

struct Osc {
  float phase = 0.0f;
  float Sin(float hz) {
    phase += hz / kRate;
    phase -= std::floor(phase);
    return Sine().v[static_cast<size_t>(phase * SineTable::kSize) & (SineTable::kSize - 1)];
  }
  float Triangle(float hz) {
    phase += hz / kRate;
    phase -= std::floor(phase);
    return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
  }
};

// Deterministic noise: the same music on every run and every machine.
struct Noise {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

float MidiHz(int note) { return 440.0f * std::exp2(static_cast<float>(note - 69) / 12.0f); }

// A note's loudness: a short rise, then an exponential fall.
float Envelope(float t, float attack, float decay) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) * decay);
}

// Fades the first and last few milliseconds so a loop boundary never clicks.
void Finish(std::vector<float>& s, float peak) {
  float max = 0.0f;
  for (float v : s) max = std::max(max, std::fabs(v));
  const float gain = max > 0.0f ? peak / max : 0.0f;
  const size_t edge = std::min<size_t>(s.size() / 2, static_cast<size_t>(0.005f * kRate));
  for (size_t i = 0; i < s.size(); ++i) {
    float g = gain;
    if (i < edge) g *= static_cast<float>(i) / static_cast<float>(edge);
    if (s.size() - 1 - i < edge) g *= static_cast<float>(s.size() - 1 - i) / static_cast<float>(edge);
    s[i] *= g;
  }
}

void Render(std::vector<float>& s, const AudioData::MusicPiece& p, MusicSynth::Layer layer) {
  const float beat = 60.0f / p.bpm;
  const float bar = beat * kBeatsPerBar;
  const bool calm = layer == MusicSynth::Layer::Calm;
  const bool intense = layer == MusicSynth::Layer::Intense;
  std::array<std::array<float, 4>, 4> hz{};
  for (size_t c = 0; c < 4; ++c)
    for (size_t k = 0; k < 4; ++k) hz[c][k] = MidiHz(p.chords[c][k]);

  std::array<Osc, 6> pad;
  Osc bass, lead, kick;
  Noise noise{0x9E3779B9u ^ static_cast<uint32_t>(p.bpm * 1000.0f)};
  float hatState = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const int barIndex = std::min(kBars - 1, static_cast<int>(t / bar));
    const auto& chord = hz[static_cast<size_t>(barIndex % 4)];
    const float inBar = t - static_cast<float>(barIndex) * bar;
    const int beatIndex = std::min(kBars * kBeatsPerBar - 1, static_cast<int>(t / beat));
    const float inBeat = t - static_cast<float>(beatIndex) * beat;
    const int eighth = static_cast<int>(t / (beat * 0.5f));
    const float inEighth = t - static_cast<float>(eighth) * beat * 0.5f;
    float v = 0.0f;

    // Pad: the three chord tones, each a slightly detuned pair, swelling with the bar.
    const float swell = std::min(1.0f, inBar / 0.3f) * std::min(1.0f, (bar - inBar) / 0.2f);
    for (size_t k = 0; k < 3; ++k)
      v += 0.05f * swell * (pad[k * 2].Sin(chord[k + 1] * 0.997f) + pad[k * 2 + 1].Sin(chord[k + 1] * 1.003f));

    // Bass: one long root a bar when calm, a note a beat, then eighths.
    const float bassStep = calm ? bar : (intense ? beat * 0.5f : beat);
    const float inBass = std::fmod(t, bassStep);
    v += (calm ? 0.25f : 0.2f) * Envelope(inBass, 0.01f, calm ? 1.2f : 5.0f) * bass.Sin(chord[0] * 0.5f);

    if (!calm) {
      // The tune: a chord tone a beat (3 = the root an octave up), rests where written.
      const int m = p.melody[static_cast<size_t>(beatIndex)];
      if (m >= 0) {
        const float f = (m == 3 ? chord[0] * 4.0f : chord[static_cast<size_t>(m + 1)]) * (intense ? 2.0f : 1.0f);
        v += 0.12f * Envelope(inBeat, 0.01f, 3.0f) * lead.Triangle(f);
      }
      // Hats: noise ticks on the off-beats (medium) or every eighth (intense).
      if (intense || eighth % 2 == 1) {
        const float n = noise.Next();
        const float bright = n - hatState;  // a first difference keeps only the hiss
        hatState = n;
        v += 0.05f * Envelope(inEighth, 0.001f, 60.0f) * bright;
      }
    }
    if (intense) {
      // Kick on every beat: a falling sine thump. Snare on two and four.
      const float kf = 45.0f + 90.0f * std::exp(-inBeat * 30.0f);
      v += 0.35f * Envelope(inBeat, 0.002f, 18.0f) * kick.Sin(kf);
      if (beatIndex % 2 == 1) v += 0.12f * Envelope(inBeat, 0.001f, 22.0f) * noise.Next();
    }
    s[i] = v;
  }
  Finish(s, calm ? 0.5f : (intense ? 0.8f : 0.65f));
}

const char* Suffix(MusicSynth::Layer layer) {
  switch (layer) {
    case MusicSynth::Layer::Calm: return "_Calm";
    case MusicSynth::Layer::Medium: return "_Medium";
    default: return "_Intense";
  }
}

}  // namespace

float MusicSynth::Length(const AudioData::MusicPiece& piece) {
  return static_cast<float>(kBars * kBeatsPerBar) * 60.0f / piece.bpm;
}

AudioClipPtr MusicSynth::Make(const AudioData::MusicPiece& piece, Layer layer, bool withSamples) {
  const std::string name = piece.name + Suffix(layer);
  // The sample count comes from the length alone, so the three layers match.
  const size_t count = static_cast<size_t>(std::lround(Length(piece) * kRate));
  if (!withSamples) return std::make_shared<const AudioClip>(name, kSampleRate, static_cast<float>(count) / kRate);
  std::vector<float> samples(count, 0.0f);
  Render(samples, piece, layer);
  return std::make_shared<const AudioClip>(name, kSampleRate, std::move(samples));
}

}  // namespace soccer
