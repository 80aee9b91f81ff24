#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/WorldSystem.h"
#include "engine/math/Vector3.h"

namespace soccer {

class AudioListener;
class AudioSource;
class World;

// One sound being heard this frame, as the output reads it.
struct AudioVoice {
  AudioClipPtr clip;
  double samplePosition = 0.0;  // fractional sample index into the clip
  float gain = 1.0f;            // volume × mixer × distance
  float pitch = 1.0f;
  float pan = 0.0f;             // −1 left … 1 right
  bool loop = false;
  const AudioSource* source = nullptr;
};

// The World's audio: its sources, listener and mixer groups. Each frame
// (order 300, after the network) it moves every playing source on by the
// frame time, so clips end on time with or without a sound card; the
// output asks it which voices are audible and how loud.
class AudioSystem : public WorldSystem {
 public:
  static constexpr int kOrder = 300;

  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void RenderStep(float frameDt) override { Advance(frameDt); }
  void Advance(float dt);

  // Mixer groups live as long as the World. A name already used returns that group.
  AudioMixerGroup& MixerGroup(std::string_view name, AudioMixerGroup* parent = nullptr);
  AudioMixerGroup* FindMixerGroup(std::string_view name);

  // The listener heard from: the first active one, or null.
  AudioListener* Listener() const;
  // Gain of a source's own clip at the listener, 0 … 1.
  float Gain(const AudioSource& source) const;
  // Fills out with every audible voice (skips nothing that plays, even muted).
  void Voices(std::vector<AudioVoice>& out) const;

  // Distance factor of a source's rolloff, 0 … 1.
  static float Attenuation(const AudioSource& source, float distance);

  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);

 private:
  float SpatialFactor(const AudioSource& source, float& pan) const;

  World& world_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::deque<AudioMixerGroup> groups_;
};

}  // namespace soccer
