/*
 * Caches clips by name, so repeated requests share one object.
 */
#include "engine/audio/AudioClipBank.h"

#include "engine/audio/ClipSynth.h"
#include "engine/core/World.h"

namespace soccer {

AudioClipBank::AudioClipBank(World& world) : world_(world) {}

AudioClipPtr AudioClipBank::Get(std::string_view name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  // The samples setting counts only at creation; clips already cached stay as they were made.
  AudioClipPtr clip = ClipSynth::Make(name, synthesizeSamples_);
  if (!clip) {
    world_.log().Error("AudioClipBank: no clip \"" + std::string(name) + "\"");
    return nullptr;
  }
  // Only successes are stored, so a failed name is tried and logged again on each request.
  clips_.emplace(std::string(name), clip);
  return clip;
}

void AudioClipBank::Add(AudioClipPtr clip) {
  if (clip) clips_[clip->Name()] = std::move(clip);
}

}  // namespace soccer
