/*
 * Turns a list of sound records into live sources on activation, then looks a record up by name
 * for each play or stop. The list has to be filled before Awake runs, since a record added later
 * has no source and is reported as not found.
 */
#include "game/audio/AudioManager.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

AudioManager* AudioManager::Instance() {
  World* world = World::Current();
  return world ? world->GetInstance<AudioManager>() : nullptr;
}

void AudioManager::Awake() {
  world().SetInstance(this);
  for (Sound& s : sounds) {
    AudioSource& source = gameObject().AddComponent<AudioSource>();
    source.clip = s.clip;
    source.loop = s.loop;
    source.outputAudioMixerGroup = mixerGroup;
    s.source = &source;
  }
}

void AudioManager::OnDestroy() { world().ClearInstance(this); }

Sound* AudioManager::Find(std::string_view name) {
  for (Sound& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

void AudioManager::Play(std::string_view name) {
  Sound* s = Find(name);
  if (!s || !s->source) {
    world().log().Warning("Sound: " + std::string(name) + " not found!");
    return;
  }
  Random& random = world().random();
  // The variance is the full width of the spread, so half goes each way: volume 0.75 with variance
  // 0.1 is scaled by 0.95 to 1.05, giving about 0.71 to 0.79.
  s->source->volume = s->volume * (1.0f + random.Range(-s->volumeVariance / 2.0f, s->volumeVariance / 2.0f));
  s->source->pitch = s->pitch * (1.0f + random.Range(-s->pitchVariance / 2.0f, s->pitchVariance / 2.0f));
  s->source->Play();
}

void AudioManager::Stop(std::string_view name) {
  Sound* s = Find(name);
  if (!s || !s->source) {
    world().log().Warning("Sound: " + std::string(name) + " not found!");
    return;
  }
  s->source->Stop();
}

}  // namespace soccer
