/*
 * Keeps plain pointers to the registered sources and listeners, moves the active sources on each
 * frame, and turns their state into voices with a gain, pitch and pan. Both Gain and Voices go
 * through SpatialFactor, which finds the listener and blends in the distance factor from
 * Attenuation. The pointers are not owned, so a source or listener has to be unregistered before
 * it is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace soccer {

AudioSystem::AudioSystem(World& world) : world_(world) { world_.AddSystem(*this, kOrder); }

AudioSystem::~AudioSystem() { world_.RemoveSystem(*this); }

void AudioSystem::Register(AudioSource& source) {
  // A second registration is ignored; a source listed twice would advance by dt twice a frame and
  // give doubled voices.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::Register(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::Advance(float dt) {
  // A source's own hooks may not add or remove sources, so a plain walk is safe.
  for (AudioSource* s : sources_)
    if (s->IsActiveAndEnabled()) s->Advance(dt);
}

AudioMixerGroup& AudioSystem::MixerGroup(std::string_view name, AudioMixerGroup* parent) {
  if (AudioMixerGroup* g = FindMixerGroup(name)) return *g;
  // A deque keeps references to its elements valid when it grows at the end, so groups handed out
  // earlier and parent pointers survive this.
  groups_.push_back({std::string(name), 1.0f, false, parent});
  return groups_.back();
}

AudioMixerGroup* AudioSystem::FindMixerGroup(std::string_view name) {
  for (AudioMixerGroup& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

AudioListener* AudioSystem::Listener() const {
  for (AudioListener* l : listeners_)
    if (l->IsActiveAndEnabled()) return l;
  return nullptr;
}

float AudioSystem::Attenuation(const AudioSource& source, float distance) {
  const float lo = std::max(0.01f, source.minDistance);
  const float hi = std::max(lo, source.maxDistance);
  if (distance <= lo) return 1.0f;
  // With lo 2 and hi 10, distance 6 gives 1 − 4/8 = 0.5. If hi equals lo, the first test returns 0
  // before the division by zero.
  if (source.rolloff == AudioRolloff::Linear) return distance >= hi ? 0.0f : 1.0f - (distance - lo) / (hi - lo);
  // Inverse distance, which stops falling at the maximum distance.
  return lo / std::min(distance, hi);
}

float AudioSystem::SpatialFactor(const AudioSource& source, float& pan) const {
  // Set before the early returns, so the caller gets a centred pan on those paths too.
  pan = 0.0f;
  const float blend = Mathf::Clamp01(source.spatialBlend);
  if (blend <= 0.0f) return 1.0f;
  // With nobody listening the sound is heard as if at the listener.
  const AudioListener* listener = Listener();
  if (!listener) return 1.0f;
  const Vector3 offset = source.transform().Position() - listener->transform().Position();
  const float distance = offset.Magnitude();
  if (distance > 1e-4f) pan = blend * Vector3::Dot(listener->transform().Right(), offset / distance);
  // Blend 0.5 with an attenuation of 0.2 gives 0.6: a half-spatial sound loses half of the
  // distance drop.
  return Mathf::Lerp(1.0f, Attenuation(source, distance), blend);
}

float AudioSystem::Gain(const AudioSource& source) const {
  if (source.mute) return 0.0f;
  float pan = 0.0f;
  const float group = source.outputAudioMixerGroup ? source.outputAudioMixerGroup->EffectiveVolume() : 1.0f;
  return Mathf::Clamp01(source.volume) * group * SpatialFactor(source, pan);
}

// A source can yield several voices, its own clip plus one for each one-shot, which share gain,
// pitch and pan. Muted ones stay in the list with gain 0. The clip position is in samples: 0.5 s
// at 22050 Hz is 11025.
void AudioSystem::Voices(std::vector<AudioVoice>& out) const {
  out.clear();
  for (const AudioSource* s : sources_) {
    if (!s->IsActiveAndEnabled() || !s->IsPlaying()) continue;
    float pan = 0.0f;
    const float spatial = SpatialFactor(*s, pan);
    const float group = s->outputAudioMixerGroup ? s->outputAudioMixerGroup->EffectiveVolume() : 1.0f;
    const float base = s->mute ? 0.0f : Mathf::Clamp01(s->volume) * group * spatial;
    const float pitch = std::clamp(s->pitch, 0.0f, 3.0f);
    if (s->ClipPlaying())
      out.push_back({s->clip, static_cast<double>(s->Time()) * s->clip->SampleRate(), base, pitch, pan, s->loop, s});
    for (const AudioSource::OneShot& o : s->OneShots())
      out.push_back({o.clip, static_cast<double>(o.time) * o.clip->SampleRate(), base * o.volumeScale, pitch, pan,
                     false, s});
  }
}

}  // namespace soccer
