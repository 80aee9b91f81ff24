#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"

namespace soccer {

enum class AudioRolloff { Logarithmic, Linear };

// Plays a clip from its object. Playback time is advanced by the World's
// AudioSystem every frame whether or not a sound card listens, so "the clip
// has ended" means the same headless and windowed.
class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1.0f;  // 0 … 1
  float pitch = 1.0f;   // playback rate, 0 … 3
  bool loop = false;
  bool mute = false;    // silent, but time still runs
  // 0 = plain 2D sound, 1 = fully placed in the world (distance and pan).
  float spatialBlend = 0.0f;
  // Full volume up to minDistance, fading to maxDistance.
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  AudioMixerGroup* outputAudioMixerGroup = nullptr;
  // Starts the clip on the first frame (and whenever re-enabled). Off by
  // default: sources are made in code and given their clip afterwards.
  bool playOnAwake = false;

  // From the beginning.
  void Play();
  void Stop();  // also stops one-shots
  void Pause();
  void UnPause();
  // Plays a clip once over whatever plays, with this source's settings.
  void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1.0f);

  // Playing the clip or a one-shot (a paused source is not playing).
  bool IsPlaying() const { return (playing_ && !paused_) || !oneShots_.empty(); }
  bool IsPaused() const { return paused_; }
  float Time() const { return time_; }
  void SetTime(float seconds);

  // --- for the AudioSystem ---
  struct OneShot {
    AudioClipPtr clip;
    float time;
    float volumeScale;
  };
  const std::vector<OneShot>& OneShots() const { return oneShots_; }
  bool ClipPlaying() const { return playing_ && !paused_; }
  // Moves playback on by dt seconds of wall time (times pitch).
  void Advance(float dt);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  bool started_ = false;
  float time_ = 0.0f;
  std::vector<OneShot> oneShots_;
};

}  // namespace soccer
