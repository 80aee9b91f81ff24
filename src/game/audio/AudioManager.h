#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/audio/Sound.h"

namespace soccer {

class AudioMixerGroup;

// Plays the match's named sounds ("Whistle" at each kick-off, "Goal" on a
// goal, ...), each from its own source so one never cuts another off, and
// each play a little different in volume and pitch. Build it inactive, fill
// `sounds` and `mixerGroup`, then activate it.
class AudioManager : public Component {
 public:
  static AudioManager* Instance();

  AudioMixerGroup* mixerGroup = nullptr;
  std::vector<Sound> sounds;

  void Play(std::string_view sound);
  void Stop(std::string_view sound);
  // The record of a named sound, or null.
  Sound* Find(std::string_view sound);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace soccer
