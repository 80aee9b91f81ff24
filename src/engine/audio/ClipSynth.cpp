/*
 * Synthesises named sound clips from small recipes. A static table ties each name to a length and
 * a recipe; Make looks the name up, allocates a zeroed buffer of that length, seeds a noise source
 * from the name and lets the recipe fill the buffer. Recipes layer oscillators, filtered noise and
 * envelopes, then scale the sum to a fixed peak as the last step. The layers of a recipe draw from
 * one shared noise stream, so adding, removing or reordering draws changes the noise in what
 * follows.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/math/Mathf.h"

namespace soccer {

namespace {

constexpr float kRate = static_cast<float>(ClipSynth::kSampleRate);
constexpr float kTwoPi = 6.28318530717958647692f;

// --- building blocks ---

// Small deterministic noise source (xorshift), seeded per clip.
class Noise {
 public:
  // Xorshift never leaves a state of zero, so a zero seed is swapped for a fixed non-zero one.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  float White() {  // −1 … 1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Uses the low 24 bits, which a float holds exactly: 0 gives −1 and 16777215 gives 2 − 1 = 1.
    return static_cast<float>(state_ & 0xFFFFFF) / 8388607.5f - 1.0f;
  }
  float Range(float a, float b) { return a + (b - a) * (White() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

// 32-bit FNV-1a. Unlike std::hash its result is the same on every platform, which the repeatable
// clips rely on. Reading unsigned char keeps bytes above 127 from being sign-extended.
uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// One period of a sine in a table: a clip runs many thousands of oscillator
// steps, and a table lookup is several times cheaper than std::sin.
const std::array<float, 4097>& SineTable() {
  // 4096 steps plus one closing entry, so interpolation can read i + 1 at the last step without
  // wrapping. Built once, on first use.
  static const std::array<float, 4097> table = [] {
    std::array<float, 4097> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = std::sin(kTwoPi * static_cast<float>(i) / 4096.0f);
    return t;
  }();
  return table;
}

// Sine of a phase already in [0, 1).
float SinUnit(float phase) {
  // Phase 0.25 lands on entry 1024, the sine's peak of 1. A phase of 1 would read past the table's
  // end, so the caller must wrap it first.
  const float p = phase * 4096.0f;
  const int i = static_cast<int>(p);
  const float f = p - static_cast<float>(i);
  const auto& t = SineTable();
  return t[i] + (t[i + 1] - t[i]) * f;
}

// e^−x for x ≥ 0 from a table: envelopes take millions of these.
float ExpNeg(float x) {
  static const std::array<float, 2049> table = [] {
    std::array<float, 2049> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = std::exp(-static_cast<float>(i) / 128.0f);
    return t;
  }();
  // Written as a negation so that NaN also ends here and never becomes a table index.
  if (!(x > 0.0f)) return 1.0f;
  // e^−16 is about 0.0000001, small enough to drop. The cut also keeps i + 1 within the last
  // entry, 2048.
  if (x >= 16.0f) return 0.0f;
  const float p = x * 128.0f;
  const int i = static_cast<int>(p);
  const float f = p - static_cast<float>(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

constexpr float kInvRate = 1.0f / kRate;

// A phase-accumulating oscillator, so sweeps stay continuous.
struct Osc {
  float phase = 0.0f;
  float Step(float hz) {
    // Phase counts cycles, not radians: 441 Hz adds 0.02 per sample, so a cycle takes 50 samples.
    // A new frequency changes only the step size, so the wave does not jump.
    phase += hz * kInvRate;
    if (phase >= 1.0f || phase < 0.0f) phase -= std::floor(phase);
    return SinUnit(phase);
  }
};

// State-variable filter (trapezoidal form, stable at any cutoff): low,
// band and high outputs from one input. Coefficients are kept while the
// cutoff stays put.
struct Svf {
  float Band(float in, float cutoff, float q) { return Step(in, cutoff, q).band; }
  float Low(float in, float cutoff, float q = 0.7f) { return Step(in, cutoff, q).low; }
  float High(float in, float cutoff, float q = 0.7f) { return Step(in, cutoff, q).high; }

 private:
  struct Out {
    float low, band, high;
  };
  // Each call moves the filter on by one sample, whichever output the caller keeps. Use one Svf
  // per signal and call it once per sample.
  Out Step(float in, float cutoff, float q) {
    // The starting values of −1 match no cutoff in use, so the first call computes the
    // coefficients. A moving cutoff pays for a tan on each sample.
    if (cutoff != lastCutoff_ || q != lastQ_) {
      lastCutoff_ = cutoff;
      lastQ_ = q;
      // The tangent grows without bound towards half the sample rate, so the cutoff is held to at
      // most 0.45 of the rate, about 9922 Hz.
      const float g = std::tan(3.14159265f * std::clamp(cutoff, 10.0f, kRate * 0.45f) / kRate);
      k_ = 1.0f / std::max(0.5f, q);
      a1_ = 1.0f / (1.0f + g * (g + k_));
      a2_ = g * a1_;
      a3_ = g * a2_;
    }
    const float v3 = in - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // The two integrator states carry over to the next sample; they must be updated only after v1
    // and v2 have been computed from the old values.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
  }
  float ic1_ = 0.0f, ic2_ = 0.0f;
  float lastCutoff_ = -1.0f, lastQ_ = -1.0f;
  float k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
};

// Rises over `attack`, falls over `release` at the end of `length`.
float Gate(float t, float length, float attack, float release) {
  // Times before the start give 0, so a caller can delay a gate by subtracting from t, as Whistle
  // does for its second blast.
  if (t < 0.0f || t > length) return 0.0f;
  float g = 1.0f;
  if (attack > 0.0f && t < attack) g = t / attack;
  // Taking the smaller value lets attack and release overlap in a short gate. With length 0.18 and
  // release 0.03, t = 0.165 gives 0.5.
  if (release > 0.0f && t > length - release) g = std::min(g, (length - t) / release);
  return g;
}

float Bell(float t, float length) {  // 0 → 1 → 0, smooth
  // Also covers a zero length, so the division below is never by zero.
  if (t <= 0.0f || t >= length) return 0.0f;
  const float s = std::sin(3.14159265f * t / length);
  return s * s;
}

// Scales to a peak of `peak` and fades the last few milliseconds out, so
// no clip ends on a click.
void Finish(std::vector<float>& s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  // A silent buffer is left as it is, since there is no peak to divide by.
  if (m > 1e-6f)
    for (float& v : s) v *= peak / m;
  // 0.004 s is 88 samples here; the very last sample is multiplied by 0.
  const size_t fade = std::min(s.size(), static_cast<size_t>(kRate * 0.004f));
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

// A noise burst through a band-pass whose centre moves from f0 to f1.
void Whoosh(std::vector<float>& s, Noise& n, float f0, float f1, float q, float gain) {
  Svf filter;
  const float length = static_cast<float>(s.size()) / kRate;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float u = t / length;
    // Moves by equal ratios, so the pitch glides evenly to the ear: from 400 to 2500 Hz the
    // midpoint is 1000, not 1450. Both ends must be above zero.
    const float f = f0 * std::pow(f1 / f0, u);
    s[i] += gain * Bell(t, length) * filter.Band(n.White(), f, q);
  }
}

// A falling sine: the body of kicks, bounces and thuds.
void Thump(std::vector<float>& s, float start, float f0, float f1, float sweep, float decay, float gain) {
  Osc osc;
  for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate - start;
    const float f = f1 + (f0 - f1) * ExpNeg(t / sweep);
    s[i] += gain * ExpNeg(t * decay) * osc.Step(f);
  }
}

void Click(std::vector<float>& s, Noise& n, float start, float decay, float gain) {
  Svf hp;
  for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate - start;
    const float e = ExpNeg(t * decay);
    // Stops once the envelope is inaudible, about 0.031 s in for a decay of 300. It also ends the
    // noise draws, so the decay affects the noise that later layers get.
    if (e < 1e-4f) break;
    s[i] += gain * e * hp.High(n.White(), 1500.0f);
  }
}

// --- sound effects ---

using Recipe = std::function<void(std::vector<float>&, Noise&)>;

void Whistle(std::vector<float>& s, Noise& n) {
  Osc tone, over, trill;
  Svf breath;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A short blast, then a long one; the pea in the whistle flutters the tone.
    const float g = Gate(t, 0.18f, 0.01f, 0.03f) + Gate(t - 0.26f, 0.6f, 0.015f, 0.06f);
    // In the gap between the blasts and after the second one the buffer keeps its zeros, and the
    // oscillators hold their phase.
    if (g <= 0.0f) continue;
    // Swings between 0.3 and 1.0, 38 times a second, and drives both the loudness and a slight
    // pitch change.
    const float flutter = 0.65f + 0.35f * trill.Step(38.0f);
    const float f = 2950.0f * (1.0f + 0.004f * flutter);
    s[i] = g * (flutter * (tone.Step(f) + 0.2f * over.Step(2.0f * f)) + 0.08f * breath.Band(n.White(), 3000.0f, 2.0f));
  }
  Finish(s, 0.7f);
}

// Many voices shouting at once: filtered noise and a chorus of gliding tones.
void Cheer(std::vector<float>& s, Noise& n, float rise, float fall, float gain, int voices) {
  const float length = static_cast<float>(s.size()) / kRate;
  Svf roar;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // For Goal, with length 3.5, rise 0.35 and fall 1.2, this is full from 0.35 s to 2.3 s. It
    // also opens the filter, so the roar gets brighter as it gets louder.
    const float env = Mathf::Clamp01(t / rise) * Mathf::Clamp01((length - t) / fall);
    const float cutoff = 500.0f + 900.0f * env;
    s[i] += gain * env * roar.Low(n.White(), cutoff, 0.8f);
  }
  for (int v = 0; v < voices; ++v) {
    const float start = n.Range(0.0f, rise);
    const float base = n.Range(220.0f, 620.0f);
    const float glide = n.Range(1.05f, 1.35f);
    const float vib = n.Range(4.5f, 7.0f);
    // Bounded by the time left after `start`, so a voice completes its release inside the clip.
    const float dur = n.Range(length * 0.5f, length - start);
    Osc osc, lfo;
    for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
      const float t = static_cast<float>(i) / kRate - start;
      if (t > dur) break;
      const float f = base * (1.0f + (glide - 1.0f) * Mathf::Clamp01(t / 0.6f)) * (1.0f + 0.02f * lfo.Step(vib));
      const float tone = osc.Step(f);
      // The cubed term adds a third harmonic, which makes the pure sine rougher and more
      // voice-like.
      s[i] += 0.05f * gain * Gate(t, dur, 0.15f, 0.5f) * (tone + 0.3f * tone * tone * tone);
    }
  }
}

void Goal(std::vector<float>& s, Noise& n) {
  Cheer(s, n, 0.35f, 1.2f, 1.0f, 28);
  Finish(s, 0.8f);
}

void Crowd(std::vector<float>& s, Noise& n) {
  // Made longer than needed, then the spare tail is folded onto the head so
  // the loop point is seamless.
  const size_t overlap = static_cast<size_t>(0.5f * kRate);
  // The clip must be at least `overlap` samples long, or the fold below would write past its end.
  std::vector<float> raw(s.size() + overlap, 0.0f);
  Svf murmur;
  Osc swell;
  for (size_t i = 0; i < raw.size(); ++i) {
    const float a = 0.6f + 0.25f * swell.Step(0.23f);
    raw[i] = a * murmur.Low(n.White(), 420.0f, 0.7f);
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] = raw[i];
  for (size_t i = 0; i < overlap; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(overlap);
    // At i = 0 the weight is 0, so s[0] is raw[s.size()], the sample that directly follows the
    // clip's last one. Half a second later the head is wholly its own again.
    s[i] = s[i] * w + raw[s.size() + i] * (1.0f - w);
  }
  // Scales by hand instead of calling Finish, whose end fade would put a dip at the loop point.
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 1e-6f)
    for (float& v : s) v *= 0.45f / m;
}

void Kick(std::vector<float>& s, Noise& n) {
  Thump(s, 0.0f, 150.0f, 48.0f, 0.03f, 22.0f, 1.0f);
  Click(s, n, 0.0f, 300.0f, 0.5f);
  Finish(s, 0.85f);
}

void BallBounce(std::vector<float>& s, Noise& n) {
  Thump(s, 0.0f, 230.0f, 95.0f, 0.02f, 35.0f, 1.0f);
  Click(s, n, 0.0f, 400.0f, 0.3f);
  Finish(s, 0.7f);
}

Recipe Footstep(float centre) {
  // Captures `centre` by value, because the recipe stays in the table long after this call has
  // returned.
  return [centre](std::vector<float>& s, Noise& n) {
    Svf grass;
    for (size_t i = 0; i < s.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      // The gate's length of 1 s is longer than the footstep clips, so only its 4 ms attack has an
      // effect. This assigns rather than adds, so Thump has to come after the loop.
      s[i] = ExpNeg(t * 40.0f) * Gate(t, 1.0f, 0.004f, 0.0f) * grass.Band(n.White(), centre, 1.2f);
    }
    Thump(s, 0.0f, 110.0f, 70.0f, 0.02f, 45.0f, 0.25f);
    Finish(s, 0.5f);
  };
}

void Landing(std::vector<float>& s, Noise& n) {
  Thump(s, 0.0f, 95.0f, 55.0f, 0.04f, 14.0f, 1.0f);
  Svf grass;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] += 0.6f * ExpNeg(t * 25.0f) * grass.Band(n.White(), 1300.0f, 1.0f);
  }
  Finish(s, 0.6f);
}

Recipe Swoosh(float f0, float f1, float q, float peak) {
  return [=](std::vector<float>& s, Noise& n) {
    Whoosh(s, n, f0, f1, q, 1.0f);
    Finish(s, peak);
  };
}

void Jump(std::vector<float>& s, Noise& n) {
  Whoosh(s, n, 500.0f, 1400.0f, 1.0f, 0.7f);
  Osc voice;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float g = Gate(t, 0.12f, 0.01f, 0.05f);
    // A short rising tone under the whoosh, from 180 Hz to 240 Hz at 0.12 s, where the gate
    // closes.
    if (g > 0.0f) s[i] += 0.25f * g * voice.Step(180.0f + 500.0f * t);
  }
  Finish(s, 0.6f);
}

void Slide(std::vector<float>& s, Noise& n) {
  Svf turf;
  Osc scrape;
  const float length = static_cast<float>(s.size()) / kRate;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float grain = 0.7f + 0.3f * scrape.Step(31.0f);
    // The band centre falls from 900 to 500 Hz over the clip, while `grain` roughens the level 31
    // times a second.
    s[i] = Gate(t, length, 0.02f, 0.3f) * grain * turf.Band(n.White(), 900.0f - 400.0f * t / length, 0.9f);
  }
  Finish(s, 0.6f);
}

void Steal(std::vector<float>& s, Noise& n) {
  Whoosh(s, n, 1800.0f, 4200.0f, 2.0f, 1.0f);
  Click(s, n, 0.08f, 250.0f, 0.6f);
  Finish(s, 0.65f);
}

// The thump and click start at full strength while the whoosh starts from silence and peaks
// halfway, at 0.45 s, when the thump has decayed to about 7 percent. The hit is heard first, then
// the rush of air.
void PowerShot(std::vector<float>& s, Noise& n) {
  Thump(s, 0.0f, 120.0f, 42.0f, 0.06f, 6.0f, 1.0f);
  Whoosh(s, n, 300.0f, 3200.0f, 1.5f, 1.2f);
  Click(s, n, 0.0f, 120.0f, 0.5f);
  Finish(s, 0.9f);
}

void Direct(std::vector<float>& s, Noise& n) {
  Whoosh(s, n, 700.0f, 2600.0f, 1.8f, 1.0f);
  Osc ping;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] += 0.35f * ExpNeg(t * 7.0f) * ping.Step(880.0f);
  }
  Finish(s, 0.8f);
}

void MysticWooshLong(std::vector<float>& s, Noise& n) {
  Whoosh(s, n, 400.0f, 1800.0f, 3.0f, 0.8f);
  const float length = static_cast<float>(s.size()) / kRate;
  const float partials[] = {660.0f, 990.0f, 1320.0f, 1760.0f, 2640.0f};
  // The count must match the `partials` array. Each partial has its own tremolo, 3 to 7 Hz, so
  // they swell at different times and the chord shimmers.
  for (int p = 0; p < 5; ++p) {
    Osc osc, tremolo;
    for (size_t i = 0; i < s.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      s[i] += 0.12f * Bell(t, length) * (0.6f + 0.4f * tremolo.Step(3.0f + p)) * osc.Step(partials[p] * (1.0f + 0.05f * t));
    }
  }
  Finish(s, 0.7f);
}

void AirSliceShort(std::vector<float>& s, Noise& n) {
  Whoosh(s, n, 2800.0f, 6500.0f, 2.5f, 1.0f);
  Finish(s, 0.65f);
}

void Fear(std::vector<float>& s, Noise& n) {
  Svf rumble;
  Osc a, b, tremolo;
  const float length = static_cast<float>(s.size()) / kRate;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = Gate(t, length, 0.1f, 0.5f);
    // Two tones 6.5 Hz apart beat against each other 6.5 times a second, close to the 7 Hz
    // tremolo, which gives an uneasy throb.
    s[i] = env * (0.8f * rumble.Low(n.White(), 180.0f, 1.2f) +
                  0.3f * (0.6f + 0.4f * tremolo.Step(7.0f)) * (a.Step(110.0f) + b.Step(116.5f)));
  }
  Finish(s, 0.75f);
}

void DarkWoosh(std::vector<float>& s, Noise& n) {
  Whoosh(s, n, 900.0f, 140.0f, 4.0f, 1.0f);
  Thump(s, 0.0f, 80.0f, 40.0f, 0.2f, 4.0f, 0.3f);
  Finish(s, 0.75f);
}

void LightFlareCast(std::vector<float>& s, Noise& n) {
  const float tones[] = {880.0f, 1320.0f, 1760.0f};
  for (int k = 0; k < 3; ++k) {
    Osc osc;
    // The three tones enter at 0, 0.06 and 0.12 s and ring on together, each gliding up 30 percent
    // in its first half second, such as 880 to 1144 Hz.
    const float start = 0.06f * k;
    for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
      const float t = static_cast<float>(i) / kRate - start;
      s[i] += 0.3f * ExpNeg(t * 4.0f) * Gate(t, 10.0f, 0.01f, 0.0f) * osc.Step(tones[k] * (1.0f + 0.3f * Mathf::Clamp01(t / 0.5f)));
    }
  }
  Svf sparkle;
  const float length = static_cast<float>(s.size()) / kRate;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] += 0.15f * Bell(t, length) * sparkle.High(n.White(), 5000.0f);
  }
  Finish(s, 0.7f);
}

// --- the table ---

struct Entry {
  std::string name;
  float length;
  Recipe make;
};

// Built once and never changed, so the Entry pointers from Find stay valid. Renaming an entry also
// changes its sound, because the name seeds the noise; Names lists the entries in this order.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t = {
        {"Whistle", 0.9f, Whistle},
        {"Goal", 3.5f, Goal},
        {"Crowd", 6.0f, Crowd},
        {"Kick", 0.22f, Kick},
        {"BallBounce", 0.16f, BallBounce},
        {"Footstep1", 0.09f, Footstep(1500.0f)},
        {"Footstep2", 0.1f, Footstep(1900.0f)},
        {"Footstep3", 0.11f, Footstep(1250.0f)},
        {"Footstep4", 0.1f, Footstep(2300.0f)},
        {"Landing", 0.3f, Landing},
        {"KickWoosh", 0.3f, Swoosh(400.0f, 2500.0f, 1.5f, 0.6f)},
        {"DragWoosh", 0.35f, Swoosh(1500.0f, 500.0f, 1.2f, 0.55f)},
        {"DragDash", 0.3f, Swoosh(600.0f, 3000.0f, 1.8f, 0.6f)},
        {"Jump", 0.25f, Jump},
        {"Slide", 0.6f, Slide},
        {"Steal", 0.3f, Steal},
        {"PowerShot", 0.9f, PowerShot},
        {"Direct", 0.6f, Direct},
        {"MysticWooshLong", 1.3f, MysticWooshLong},
        {"AirSliceShort", 0.35f, AirSliceShort},
        {"Fear", 1.0f, Fear},
        {"DarkWoosh", 0.8f, DarkWoosh},
        {"LightFlareCast", 0.9f, LightFlareCast},
    };
    return t;
  }();
  return table;
}

const Entry* Find(std::string_view name) {
  for (const Entry& e : Table())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& ClipSynth::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Entry& e : Table()) out.push_back(e.name);
    return out;
  }();
  return names;
}

bool ClipSynth::Has(std::string_view name) { return Find(name) != nullptr; }

float ClipSynth::LengthOf(std::string_view name) {
  const Entry* e = Find(name);
  return e ? e->length : -1.0f;
}

AudioClipPtr ClipSynth::Make(std::string_view name, bool withSamples) {
  const Entry* e = Find(name);
  if (!e) return nullptr;
  // Skips the synthesis entirely, for callers that need only the clip's timing.
  if (!withSamples) return std::make_shared<AudioClip>(e->name, kSampleRate, e->length);
  // Rounds because the float lengths are inexact: 0.22 s comes out just under 4851 samples, and
  // truncating would lose one.
  std::vector<float> samples(static_cast<size_t>(std::llround(static_cast<double>(e->length) * kSampleRate)), 0.0f);
  // A fresh generator per call, so making the same clip twice gives the same samples, whatever was
  // made in between.
  Noise noise(Hash(e->name));
  e->make(samples, noise);
  return std::make_shared<AudioClip>(e->name, kSampleRate, std::move(samples));
}

// These must match the names in the table; a new footstep has to be added in both places.
std::vector<std::string> ClipSynth::FootstepNames() { return {"Footstep1", "Footstep2", "Footstep3", "Footstep4"}; }

}  // namespace soccer
