/*
 * Keeps the playback clock of one main clip and a list of overlapping one-shots. Play, Pause and
 * Stop only change state; time moves in Advance, which scales the step by pitch and ends or wraps
 * what has run out. The source registers itself in Awake and unregisters on destruction.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace soccer {

namespace {

// A source may not pile up one-shots without end (a handler called every frame).
constexpr size_t kMaxOneShots = 16;

float Rate(float pitch) { return std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f; }

}  // namespace

void AudioSource::Awake() { world().Service<AudioSystem>().Register(*this); }

void AudioSource::Start() {
  started_ = true;
  if (playOnAwake && clip) Play();
}

void AudioSource::OnEnable() {
  // An enable before Start does nothing here, since Start itself begins playback; later enables
  // restart the clip.
  if (started_ && playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (AudioSystem* system = world().FindService<AudioSystem>()) system->Unregister(*this);
}

void AudioSource::Play() {
  time_ = 0.0f;
  paused_ = false;
  playing_ = clip != nullptr;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
  if (!oneShot || oneShot->Length() <= 0.0f) return;
  // At the limit the oldest one-shot is dropped to make room for the new one.
  if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
  oneShots_.push_back({std::move(oneShot), 0.0f, std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f});
}

void AudioSource::SetTime(float seconds) {
  const float length = clip ? clip->Length() : 0.0f;
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
}

void AudioSource::Advance(float dt) {
  // Written as a negation so that NaN is rejected too.
  if (!(dt > 0.0f)) return;
  const float step = dt * Rate(pitch);
  if (playing_ && !paused_) {
    const float length = clip ? clip->Length() : 0.0f;
    time_ += step;
    // A missing or empty clip ends here, which also keeps a zero length out of fmod.
    if (length <= 0.0f) {
      playing_ = false;
      time_ = 0.0f;
    } else if (time_ >= length) {
      if (loop) {
        // Keeps the overshoot so loops don't drift: 2.2 s into a 2 s clip resumes at 0.2 s.
        time_ = std::fmod(time_, length);
      } else {
        playing_ = false;
        time_ = 0.0f;
      }
    }
  }
  // A pause holds the one-shots as well as the clip.
  if (paused_) return;
  for (OneShot& s : oneShots_) s.time += step;
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](const OneShot& s) { return s.time >= s.clip->Length(); }),
                  oneShots_.end());
}

}  // namespace soccer
