#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace soccer {

class World;

// The World's clips by name, made by ClipSynth the first time each is asked
// for. A headless run switches samples off: clips then keep only their
// lengths, which is all playback time needs.
class AudioClipBank {
 public:
  explicit AudioClipBank(World& world);

  // Null (and an error in the log) for a name no clip has.
  AudioClipPtr Get(std::string_view name);
  // Adds or replaces a clip (loaded or made elsewhere).
  void Add(AudioClipPtr clip);

  void SetSynthesizeSamples(bool on) { synthesizeSamples_ = on; }
  bool SynthesizeSamples() const { return synthesizeSamples_; }

 private:
  World& world_;
  bool synthesizeSamples_ = true;
  std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

}  // namespace soccer
