#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace soccer {

class AudioSource;
class GameObject;

// A scene sound: plays a random clip of its list on demand, or (with
// PlayNearPlayer) its source's own clip once, the first time the given
// footballer comes within 4 m.
class SoundManager : public Component {
 public:
  static constexpr float kNearDistance = 4.0f;

  AudioSource* aud = nullptr;
  bool PlayNearPlayer = false;
  std::vector<AudioClipPtr> clips;
  float soundRange = 2.0f;  // kept for the editor; the distance used is kNearDistance
  GameObject* player = nullptr;
  bool soundPlayed = false;

  void PlaySound();

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace soccer
