/*
 * Keeps the listener registered with the World's AudioSystem from Awake until destruction, if the
 * system is still found then.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace soccer {

void AudioListener::Awake() { world().Service<AudioSystem>().Register(*this); }

void AudioListener::OnDestroy() {
  if (AudioSystem* system = world().FindService<AudioSystem>()) system->Unregister(*this);
}

}  // namespace soccer
