/*
 * Tests the adaptive match music at three levels: the pure blend of calm, medium and intense, the
 * manager's playback over time, and the synthesised clips. The MusicScene fixture turns sample
 * synthesis off and loads the data, and Build() then creates the music and runs one frame.
 * ExpectInStep() reads the manager's sources, so Build() has to come first. A test that wants
 * other data changes it before Build(). The synth test stands apart, makes real samples and plays
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/audio/AdaptiveMusicManager.h"
#include "game/audio/AudioData.h"
#include "game/audio/MatchAudio.h"
#include "game/audio/MusicSynth.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(AdaptiveMusic, MixAtTheMarks) {
  struct Case {
    float i, calm, medium, intense;
  };
  // Neighbouring layers cross-fade linearly between the marks. At 0.25 calm and medium each get
  // 0.5, which the master volume of 0.8 turns into 0.4.
  const Case cases[] = {{0.0f, 1, 0, 0}, {0.25f, 0.5f, 0.5f, 0}, {0.5f, 0, 1, 0}, {0.75f, 0, 0.5f, 0.5f}, {1.0f, 0, 0, 1}};
  for (const Case& c : cases) {
    const auto m = AdaptiveMusicManager::Blend(c.i, 0.8f);
    EXPECT_FLOAT_EQ(m.calm, c.calm * 0.8f) << c.i;
    EXPECT_FLOAT_EQ(m.medium, c.medium * 0.8f) << c.i;
    EXPECT_FLOAT_EQ(m.intense, c.intense * 0.8f) << c.i;
  }
  for (float i = 0.0f; i <= 1.0f; i += 0.01f) {
    const auto m = AdaptiveMusicManager::Blend(i, 1.0f);
    // The comparisons add up as 0 or 1, so this counts the audible layers: calm and intense must
    // not sound together with medium between them.
    EXPECT_LE((m.calm > 0) + (m.medium > 0) + (m.intense > 0), 2) << i;
    EXPECT_NEAR(m.calm + m.medium + m.intense, 1.0f, 1e-5f) << "the blend keeps the loudness " << i;
  }
}

// A match scene's music, headless (clips keep only their lengths).
class MusicScene : public ::testing::Test {
 protected:
  MusicScene() {
    world.log().SetEcho(false);
    world.Service<AudioClipBank>().SetSynthesizeSamples(false);
    data = AudioData::Load(world);
  }
  AdaptiveMusicManager& Build() {
    music = MatchAudio::Build(world, data).music;
    // One frame lets the manager start, because tests read its playing state and clips straight
    // after Build().
    world.Step(kFrame);
    return *music;
  }
  // Calm is the reference for the other two layers. Playback times are compared with float
  // tolerance, clip lengths exactly.
  void ExpectInStep() {
    EXPECT_FLOAT_EQ(music->calmSource->Time(), music->mediumSource->Time());
    EXPECT_FLOAT_EQ(music->calmSource->Time(), music->intenseSource->Time());
    EXPECT_EQ(music->calmSource->clip->Length(), music->intenseSource->clip->Length());
  }

  World world;
  AudioData data;
  // The world owns the manager; the pointer stays null until Build() has run.
  AdaptiveMusicManager* music = nullptr;
};

TEST_F(MusicScene, ThreePiecesOfThreeLayersPlayInStepAndInTurn) {
  ASSERT_EQ(data.music.size(), 3u);
  AdaptiveMusicManager& m = Build();
  ASSERT_TRUE(m.isPlaying);
  const int first = m.currentTrackIndex;
  EXPECT_EQ(m.calmSource->clip->Name(), data.music[static_cast<size_t>(first)].name + "_Calm");
  EXPECT_EQ(m.intenseSource->clip->Name(), data.music[static_cast<size_t>(first)].name + "_Intense");
  const float length = m.calmSource->clip->Length();

  // Three plays of the piece, all layers together, then the next piece.
  int restarts = 0;
  float last = 0.0f;
  // The limit is three plays plus a fifth of one, so a piece that never changes ends the loop and
  // fails below instead of hanging.
  for (int frame = 0; frame < static_cast<int>(3.2f * length / kFrame); ++frame) {
    world.Step(kFrame);
    ExpectInStep();
    // A playback time that jumps back marks a restart. The change to the next piece is counted
    // too, because this line runs before the break: two repeats and the change make 3.
    if (m.calmSource->Time() < last) ++restarts;
    last = m.calmSource->Time();
    if (m.currentTrackIndex != first) break;
  }
  EXPECT_EQ(restarts, 3);
  // The index wraps, so piece 2 is followed by piece 0.
  EXPECT_EQ(m.currentTrackIndex, (first + 1) % 3);
  EXPECT_EQ(m.loopCount, 0);
  EXPECT_TRUE(m.intenseSource->IsPlaying());
}

TEST_F(MusicScene, OnePieceRepeatsForEver) {
  // The list is cut before Build(), so the manager sees a single piece from the start.
  data.music.resize(1);
  AdaptiveMusicManager& m = Build();
  for (int play = 0; play < 7; ++play) {
    world.RunFor(m.calmSource->clip->Length(), kFrame);
    EXPECT_EQ(m.currentTrackIndex, 0);
    EXPECT_TRUE(m.calmSource->IsPlaying()) << "play " << play;
    ExpectInStep();
  }
}

TEST_F(MusicScene, TheMixGlidesTowardAClampedTarget) {
  AdaptiveMusicManager& m = Build();
  m.SetIntensity(7.0f);
  EXPECT_EQ(m.targetIntensity, 1.0f);
  m.SetIntensity(-3.0f);
  EXPECT_EQ(m.targetIntensity, 0.0f);
  // The target is still 0 from the call before. A NaN let through would spread into the intensity
  // and the volumes.
  m.SetIntensity(NAN);
  EXPECT_EQ(m.targetIntensity, 0.0f);

  m.SetIntensity(0.5f);
  world.Step(kFrame);
  // From 0 toward 0.5, one frame of 1/60 s covers about 0.0083.
  EXPECT_NEAR(m.intensity, 0.5f * kFrame, 1e-6f) << "a frame moves it dt × lerpSpeed of the way";
  world.RunFor(10.0f, kFrame);
  EXPECT_NEAR(m.intensity, 0.5f, 1e-3f);
  EXPECT_NEAR(m.mediumSource->volume, data.musicVolume, 1e-3f);
  EXPECT_NEAR(m.calmSource->volume, 0.0f, 1e-3f);
  // Exactly zero, unlike calm: the intensity nears 0.5 from below, and intense fades in only above
  // that mark.
  EXPECT_EQ(m.intenseSource->volume, 0.0f);
}

TEST_F(MusicScene, UnequalListsLogOnceAndStaySilent) {
  GameObject& o = world.CreateObject("Music");
  // The object stays inactive until its lists are filled, so the manager starts with two, one and
  // two tracks in place.
  o.SetActive(false);
  auto& m = o.AddComponent<AdaptiveMusicManager>();
  m.calmSource = &o.AddComponent<AudioSource>();
  auto& bank = world.Service<AudioClipBank>();
  m.calmClips = {bank.Get("Whistle"), bank.Get("Goal")};
  m.mediumClips = {bank.Get("Whistle")};
  m.intenseClips = {bank.Get("Whistle"), bank.Get("Goal")};
  o.SetActive(true);
  world.RunFor(1.0f, kFrame);
  // A second of frames must still give a single entry, so the complaint may not repeat every
  // frame.
  EXPECT_EQ(world.log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "All intensity lists must have the same number of tracks."));
  EXPECT_FALSE(m.Enabled());
  EXPECT_FALSE(m.calmSource->IsPlaying());
}

TEST(MusicSynth, LayersMatchToTheSampleAndGrowLouder) {
  World world;
  const AudioData data = AudioData::Load(world);
  for (const AudioData::MusicPiece& piece : data.music) {
    const AudioClipPtr calm = MusicSynth::Make(piece, MusicSynth::Layer::Calm);
    const AudioClipPtr medium = MusicSynth::Make(piece, MusicSynth::Layer::Medium);
    const AudioClipPtr intense = MusicSynth::Make(piece, MusicSynth::Layer::Intense);
    const AudioClipPtr timing = MusicSynth::Make(piece, MusicSynth::Layer::Intense, false);
    EXPECT_EQ(calm->Samples().size(), medium->Samples().size()) << piece.name;
    EXPECT_EQ(calm->Samples().size(), intense->Samples().size()) << piece.name;
    EXPECT_FLOAT_EQ(timing->Length(), calm->Length()) << "headless clips last as long";
    // The piece is 32 beats long, at 60 / bpm seconds a beat: 120 bpm would give 16 s.
    EXPECT_NEAR(calm->Length(), 32.0f * 60.0f / piece.bpm, 1e-3f);
    // Root mean square as a measure of loudness, summed in double over the many small squares. The
    // range check is gathered in a flag, so a bad clip is reported once and not once per sample.
    const auto rms = [](const AudioClip& c) {
      double sum = 0.0;
      bool bounded = true;
      for (float v : c.Samples()) {
        bounded = bounded && std::isfinite(v) && std::fabs(v) <= 1.0f;
        sum += static_cast<double>(v) * v;
      }
      EXPECT_TRUE(bounded) << c.Name();
      return std::sqrt(sum / static_cast<double>(c.Samples().size()));
    };
    EXPECT_GT(rms(*calm), 0.02) << piece.name << " is not silent";
    EXPECT_GT(rms(*intense), rms(*calm)) << piece.name;
    EXPECT_EQ(calm->Samples(), MusicSynth::Make(piece, MusicSynth::Layer::Calm)->Samples()) << "the same every run";
  }
}

}  // namespace
}  // namespace soccer
