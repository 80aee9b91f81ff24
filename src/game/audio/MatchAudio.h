#pragma once

namespace soccer {

class AdaptiveMusicManager;
class AudioManager;
class World;
struct AudioData;

// The match scene's sound, built from data: the "Music" and "Effects" mixer
// groups under "Master", the named-sound manager, and the adaptive music
// with three layer sources and the synthesised layers of every piece.
// Clips are made through the World's AudioClipBank, which headless runs set
// to keep lengths only.
class MatchAudio {
 public:
  struct Built {
    AudioManager* sounds = nullptr;
    AdaptiveMusicManager* music = nullptr;
  };

  static Built Build(World& world, const AudioData& data);
};

}  // namespace soccer
