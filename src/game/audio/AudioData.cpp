/*
 * Reads the sound and music files into one AudioData, checking values as it goes. Load fetches the
 * two files and Parse does the rest, so Parse also works on files obtained some other way.
 * Whatever is out of order goes to Fail on the node concerned, which has to throw: the code after
 * each check carries on as if the value were good. A caller thus gets complete data or none.
 */
#include "game/audio/AudioData.h"

#include <set>

#include "engine/audio/ClipSynth.h"
#include "engine/data/DataFile.h"

namespace soccer {

namespace {

// Checks the name while the node is at hand, so a bad one is reported at its place in the file and
// not when it is first played.
std::string Clip(const DataNode& node, std::string_view key) {
  const std::string name = node.Get<std::string>(key);
  if (!ClipSynth::Has(name)) node[key].Fail("names no synthesised clip (\"" + name + "\")");
  return name;
}

}  // namespace

AudioData AudioData::Load(World& world) {
  return Parse(DataFile::Load(world, "sounds"), DataFile::Load(world, "music"));
}

AudioData AudioData::Parse(const DataFile& soundsFile, const DataFile& musicFile) {
  AudioData out;

  const DataNode root = soundsFile.Root();
  // Unknown keys are refused, so a misspelt optional key cannot silently leave its default in
  // force.
  root.AllowOnly({"sounds", "animationEvents", "footballer"});
  std::set<std::string> names;
  for (const DataNode& s : root["sounds"].Elements()) {
    s.AllowOnly({"name", "clip", "volume", "volumeVariance", "pitch", "pitchVariance", "loop"});
    // GetIn takes the lowest and highest value and then the default: a sound without a volume gets
    // 0.75.
    NamedSound sound{s.Get<std::string>("name"), Clip(s, "clip"),
                     s.GetIn<float>("volume", 0.0f, 1.0f, 0.75f), s.GetIn<float>("volumeVariance", 0.0f, 1.0f, 0.1f),
                     s.GetIn<float>("pitch", 0.1f, 3.0f, 1.0f),   s.GetIn<float>("pitchVariance", 0.0f, 1.0f, 0.1f),
                     s.Get<bool>("loop", false)};
    if (!names.insert(sound.name).second) s["name"].Fail("repeats another sound's name");
    out.sounds.push_back(std::move(sound));
  }
  // The match flow plays these two by name.
  for (const char* required : {"Whistle", "Goal"})
    if (!names.count(required)) root["sounds"].Fail(std::string("must include \"") + required + "\"");

  const DataNode e = root["animationEvents"];
  e.AllowOnly({"dragWoosh", "dragDash", "jump", "kickWoosh", "slide", "powerShot", "steal", "direct",
               "MysticWooshLong", "AirSliceShort", "Fear", "DarkWoosh", "LightFlareCast", "BallBounce"});
  // Filled by position, so this order must be that of the fields of EventClips; two swapped names
  // would still compile and play the wrong sounds.
  out.events = {Clip(e, "dragWoosh"),      Clip(e, "dragDash"),      Clip(e, "jump"),
                Clip(e, "kickWoosh"),      Clip(e, "slide"),         Clip(e, "powerShot"),
                Clip(e, "steal"),          Clip(e, "direct"),        Clip(e, "MysticWooshLong"),
                Clip(e, "AirSliceShort"),  Clip(e, "Fear"),          Clip(e, "DarkWoosh"),
                Clip(e, "LightFlareCast"), Clip(e, "BallBounce")};

  const DataNode f = root["footballer"];
  f.AllowOnly({"footsteps", "landing"});
  const DataNode steps = f["footsteps"];
  if (steps.Size() == 0 || steps.Size() > 16) steps.Fail("must list 1 to 16 clips");
  for (size_t i = 0; i < steps.Size(); ++i) {
    const std::string name = steps.At(i).As<std::string>();
    // The same check as in Clip, which needs a key and so cannot serve list elements.
    if (!ClipSynth::Has(name)) steps.At(i).Fail("names no synthesised clip");
    out.footsteps.push_back(name);
  }
  out.landing = Clip(f, "landing");

  const DataNode music = musicFile.Root();
  music.AllowOnly({"volume", "lerpSpeed", "pieces"});
  out.musicVolume = music.GetIn<float>("volume", 0.0f, 1.0f, 1.0f);
  out.musicLerpSpeed = music.GetIn<float>("lerpSpeed", 0.01f, 60.0f, 1.0f);
  const DataNode pieces = music["pieces"];
  if (pieces.Size() == 0 || pieces.Size() > 16) pieces.Fail("must hold 1 to 16 pieces");
  for (const DataNode& p : pieces.Elements()) {
    p.AllowOnly({"name", "bpm", "chords", "melody"});
    MusicPiece piece;
    piece.name = p.Get<std::string>("name");
    if (piece.name.empty()) p["name"].Fail("must not be empty");
    piece.bpm = p.GetIn<float>("bpm", 60.0f, 200.0f);
    const DataNode chords = p["chords"];
    // Lengths are checked before the loops because those run over a fixed 4 by 4 grid of notes
    // and, below, 32 beats.
    if (chords.Size() != 4) chords.Fail("must hold 4 chords");
    for (size_t c = 0; c < 4; ++c) {
      const DataNode chord = chords.At(c);
      if (chord.Size() != 4) chord.Fail("must hold 4 notes: the root and three chord tones");
      for (size_t k = 0; k < 4; ++k) {
        const int note = chord.At(k).As<int>();
        if (note < 24 || note > 96) chord.At(k).Fail("must be a MIDI note from 24 to 96");
        piece.chords[c][k] = note;
      }
    }
    const DataNode melody = p["melody"];
    if (melody.Size() != 32) melody.Fail("must hold 32 beats (8 bars of 4)");
    for (size_t i = 0; i < 32; ++i) {
      const int v = melody.At(i).As<int>();
      // A beat holds a chord tone number, not a MIDI note, which leaves -1 free for a rest.
      if (v < -1 || v > 3) melody.At(i).Fail("must be -1 (rest) or a chord tone 0 to 3");
      piece.melody[i] = v;
    }
    out.music.push_back(std::move(piece));
  }
  return out;
}

}  // namespace soccer
