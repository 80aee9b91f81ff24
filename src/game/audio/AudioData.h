#pragma once

#include <array>
#include <string>
#include <vector>

namespace soccer {

class DataFile;
class World;

// The game's sound, from data: the named match sounds (data/sounds.json:
// which synthesised clip each plays, its base volume and pitch and their
// random spread), the clips of the footballer's animation events, and the
// match music (data/music.json: three layers of each piece are made from
// its tempo, chords and tune). A fault throws DataError naming file and key.
struct AudioData {
  struct NamedSound {
    std::string name;
    std::string clip;  // a clip of the engine's ClipSynth
    float volume = 0.75f;
    float volumeVariance = 0.1f;
    float pitch = 1.0f;
    float pitchVariance = 0.1f;
    bool loop = false;
  };
  // The clip of each animation-event sound, by the AnimEvents field it fills.
  struct EventClips {
    std::string dragWoosh, dragDash, jump, kickWoosh, slide, powerShot, steal, direct;
    std::string MysticWooshLong, AirSliceShort, Fear, DarkWoosh, LightFlareCast, BallBounce;
  };
  struct MusicPiece {
    std::string name;
    float bpm = 120.0f;
    // Four chords, one per bar, repeated: root and three chord tones (MIDI notes).
    std::array<std::array<int, 4>, 4> chords{};
    // One entry a beat over eight bars: chord tone 0 … 2, 3 for the octave, −1 for a rest.
    std::array<int, 32> melody{};
  };

  std::vector<NamedSound> sounds;
  EventClips events;
  std::vector<std::string> footsteps;
  std::string landing;

  float musicVolume = 1.0f;
  float musicLerpSpeed = 1.0f;
  std::vector<MusicPiece> music;

  static AudioData Load(World& world);
  static AudioData Parse(const DataFile& sounds, const DataFile& music);
};

}  // namespace soccer
