/*
 * Drives the match music with the calm source as its clock. Start draws a random piece, and Update
 * glides the intensity, sets the layer volumes, then checks whether the calm layer has ended,
 * which replays the piece or moves on to the next. Starting the sources from one call keeps the
 * layers in step.
 */
#include "game/audio/AdaptiveMusicManager.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace soccer {

void AdaptiveMusicManager::SetIntensity(float newTarget) {
  // Not-a-number would poison the glide for the rest of the match.
  targetIntensity = std::isfinite(newTarget) ? Mathf::Clamp01(newTarget) : 0.0f;
}

// At i = 0.25 calm and medium are both half of `v` and intense is 0; for i from 0 to 1 the three
// add up to `v`.
AdaptiveMusicManager::Mix AdaptiveMusicManager::Blend(float i, float v) {
  return {Mathf::Clamp01(1.0f - 2.0f * i) * v, Mathf::Clamp01(1.0f - 2.0f * std::fabs(i - 0.5f)) * v,
          Mathf::Clamp01(2.0f * i - 1.0f) * v};
}

void AdaptiveMusicManager::Start() {
  // One index serves all three lists, so uneven ones would be read past the shorter end.
  if (calmClips.size() != mediumClips.size() || calmClips.size() != intenseClips.size()) {
    world().log().Error("All intensity lists must have the same number of tracks.");
    SetEnabled(false);
    return;
  }
  if (calmClips.empty()) return;
  currentTrackIndex = world().random().Range(0, static_cast<int>(calmClips.size()));
  PlayCurrentTrack();
}

void AdaptiveMusicManager::Update() {
  const float dt = world().time().deltaTime;
  // The clamp stops a long frame from overshooting: at speed 1 a frame of 2 s lands on the target.
  intensity = Mathf::LerpUnclamped(intensity, targetIntensity, Mathf::Clamp01(dt * lerpSpeed));
  UpdateVolumeBlending();
  if (isPlaying && calmSource && !calmSource->IsPlaying()) {
    ++loopCount;
    // loopCount counts finished plays: 1 and 2 replay the piece, 3 moves on.
    if (loopCount < kPlaysPerPiece) {
      PlayCurrentTrack();
    } else {
      loopCount = 0;
      NextTrack();
    }
  }
}

void AdaptiveMusicManager::UpdateVolumeBlending() {
  const Mix m = Blend(intensity, volume);
  if (calmSource) calmSource->volume = m.calm;
  if (mediumSource) mediumSource->volume = m.medium;
  if (intenseSource) intenseSource->volume = m.intense;
}

void AdaptiveMusicManager::NextTrack() {
  if (calmClips.empty()) return;
  currentTrackIndex = (currentTrackIndex + 1) % static_cast<int>(calmClips.size());
  PlayCurrentTrack();
}

void AdaptiveMusicManager::PlayCurrentTrack() {
  if (currentTrackIndex < 0 || static_cast<size_t>(currentTrackIndex) >= calmClips.size()) return;
  const size_t k = static_cast<size_t>(currentTrackIndex);
  AudioSource* sources[] = {calmSource, mediumSource, intenseSource};
  const std::vector<AudioClipPtr>* lists[] = {&calmClips, &mediumClips, &intenseClips};
  for (int s = 0; s < 3; ++s) {
    if (!sources[s]) continue;
    sources[s]->clip = (*lists[s])[k];
    sources[s]->Play();
  }
  isPlaying = true;
}

}  // namespace soccer
