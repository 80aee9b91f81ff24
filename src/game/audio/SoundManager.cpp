/*
 * Plays through the AudioSource found in Awake; without one, both the on-demand and the proximity
 * path do nothing.
 */
#include "game/audio/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

void SoundManager::Awake() { aud = GetComponent<AudioSource>(); }

void SoundManager::PlaySound() {
  if (!aud || clips.empty()) return;
  aud->clip = clips[static_cast<size_t>(world().random().Range(0, static_cast<int>(clips.size())))];
  aud->Play();
}

void SoundManager::Update() {
  if (!PlayNearPlayer || soundPlayed || !player || !aud) return;
  if (Vector3::Distance(transform().Position(), player->transform().Position()) < kNearDistance) {
    // Nothing here clears the flag, so leaving the radius and coming back stays silent.
    soundPlayed = true;
    aud->Play();
  }
}

}  // namespace soccer
