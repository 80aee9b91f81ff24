/*
 * Builds two inactive objects, fills their components from the data and only then activates them.
 * Named sounds take their clips from the bank, while the music layers are synthesised here and
 * added to it. The returned pointers refer to components on the world's objects.
 */
#include "game/audio/MatchAudio.h"

#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/audio/AdaptiveMusicManager.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MusicSynth.h"

namespace soccer {

MatchAudio::Built MatchAudio::Build(World& world, const AudioData& data) {
  Built built;
  AudioSystem& system = world.Service<AudioSystem>();
  AudioClipBank& bank = world.Service<AudioClipBank>();
  AudioMixerGroup& master = system.MixerGroup("Master");
  AudioMixerGroup& musicGroup = system.MixerGroup("Music", &master);
  AudioMixerGroup& effects = system.MixerGroup("Effects", &master);

  GameObject& soundObject = world.CreateObject("AudioManager");
  // AudioManager::Awake makes one source per entry of `sounds`, so the object stays inactive until
  // the list and the group are set; activated earlier, it would find the list empty.
  soundObject.SetActive(false);
  AudioManager& sounds = soundObject.AddComponent<AudioManager>();
  sounds.mixerGroup = &effects;
  for (const AudioData::NamedSound& s : data.sounds)
    sounds.sounds.push_back({s.name, bank.Get(s.clip), s.volume, s.volumeVariance, s.pitch, s.pitchVariance, s.loop});
  soundObject.SetActive(true);
  built.sounds = &sounds;

  GameObject& musicObject = world.CreateObject("AdaptiveMusic");
  musicObject.SetActive(false);
  AdaptiveMusicManager& music = musicObject.AddComponent<AdaptiveMusicManager>();
  AudioSource* layers[3];
  // A reference to the pointer, so that the assignment fills the array slot itself.
  for (AudioSource*& source : layers) {
    source = &musicObject.AddComponent<AudioSource>();
    source->outputAudioMixerGroup = &musicGroup;
  }
  music.calmSource = layers[0];
  music.mediumSource = layers[1];
  music.intenseSource = layers[2];
  music.volume = data.musicVolume;
  music.lerpSpeed = data.musicLerpSpeed;
  const bool samples = bank.SynthesizeSamples();
  // The three clip lists grow together, so one index means the same piece in each layer.
  for (const AudioData::MusicPiece& piece : data.music) {
    AudioClipPtr calm = MusicSynth::Make(piece, MusicSynth::Layer::Calm, samples);
    AudioClipPtr medium = MusicSynth::Make(piece, MusicSynth::Layer::Medium, samples);
    AudioClipPtr intense = MusicSynth::Make(piece, MusicSynth::Layer::Intense, samples);
    // Added to the bank before the moves below, which leave these pointers empty.
    bank.Add(calm);
    bank.Add(medium);
    bank.Add(intense);
    music.calmClips.push_back(std::move(calm));
    music.mediumClips.push_back(std::move(medium));
    music.intenseClips.push_back(std::move(intense));
  }
  musicObject.SetActive(true);
  built.music = &music;
  return built;
}

}  // namespace soccer
