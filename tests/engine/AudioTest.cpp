/*
 * Plays sounds in a World stepped by hand, so playback time moves in frames of a known length. The
 * fixture puts one listener and one source in that World; a test sets the source's public fields,
 * starts it, steps frames, and then reads the state from the source or the mix from AudioSystem.
 * The last two tests use no source: one measures the samples that ClipSynth makes, the other
 * checks how AudioClipBank hands them out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/World.h"

namespace soccer {
namespace {

// Members are built in the order they are declared and the references point into world, so world
// has to stay first. Neither object is moved here, so a test that places only the speaker also
// sets its distance from the ears.
struct AudioFixture : ::testing::Test {
  World world;
  AudioSystem& audio = world.Service<AudioSystem>();
  AudioClipPtr halfSecond = std::make_shared<AudioClip>("half", 22050, 0.5f);
  GameObject& ears = world.CreateObject("ears");
  AudioListener& listener = ears.AddComponent<AudioListener>();
  GameObject& speaker = world.CreateObject("speaker");
  AudioSource& source = speaker.AddComponent<AudioSource>();

  // Gathers the voices anew on each call, so a changed transform shows up without another frame.
  std::vector<AudioVoice> Voices() {
    std::vector<AudioVoice> v;
    audio.Voices(v);
    return v;
  }
};

TEST_F(AudioFixture, ClipEndsOnTimeWithoutASoundCard) {
  source.clip = halfSecond;
  source.Play();
  // Four frames make 0.4 s of a 0.5 s clip. The two after that reach 0.6 s, so the end is clearly
  // passed and float rounding at exactly 0.5 s cannot decide the result.
  world.StepFrames(4, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.4f, 1e-4f);
  world.StepFrames(2, 0.1f);
  EXPECT_FALSE(source.IsPlaying());

  // Pitch is playback rate: twice as fast ends in half the time.
  source.pitch = 2.0f;
  source.Play();
  // At pitch 2 each 0.1 s frame uses up 0.2 s of the clip: 0.4 s after two frames, and past the
  // 0.5 s end on the third.
  world.StepFrames(2, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  world.StepFrames(1, 0.1f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioFixture, LoopWrapsAndPauseHoldsTime) {
  source.clip = halfSecond;
  source.loop = true;
  source.Play();
  // 1.2 s of play is two whole loops of 0.5 s plus 0.2 s, so the remainder is carried over the
  // wrap and not reset to zero.
  world.StepFrames(12, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.2f, 1e-3f);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  world.StepFrames(5, 0.1f);
  EXPECT_NEAR(source.Time(), 0.2f, 1e-3f);
  // Play goes on from the held 0.2 s, and one more frame brings it to 0.3 s.
  source.UnPause();
  world.Step(0.1f);
  EXPECT_NEAR(source.Time(), 0.3f, 1e-3f);
  // Disabling a source stops it, as switching its object off would.
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioFixture, DistanceAttenuationAtAndBetweenMinAndMax) {
  source.clip = halfSecond;
  source.spatialBlend = 1.0f;
  source.minDistance = 2.0f;
  source.maxDistance = 20.0f;
  struct Case {
    AudioRolloff rolloff;
    float distance, gain;
  };
  // Logarithmic gain is minDistance / distance, with the distance held between the minimum and the
  // maximum: 2 / 5 = 0.4 and 2 / 20 = 0.1. Linear gain falls from 1 to 0 between the two: (20 -
  // 11) / (20 - 2) = 0.5.
  const Case cases[] = {
      {AudioRolloff::Logarithmic, 1.0f, 1.0f},  {AudioRolloff::Logarithmic, 2.0f, 1.0f},
      {AudioRolloff::Logarithmic, 5.0f, 0.4f},  {AudioRolloff::Logarithmic, 20.0f, 0.1f},
      {AudioRolloff::Logarithmic, 60.0f, 0.1f},  // stops falling past the maximum
      {AudioRolloff::Linear, 2.0f, 1.0f},       {AudioRolloff::Linear, 11.0f, 0.5f},
      {AudioRolloff::Linear, 20.0f, 0.0f},      {AudioRolloff::Linear, 60.0f, 0.0f},
  };
  for (const Case& c : cases) {
    source.rolloff = c.rolloff;
    // The source is never started here; Gain works from its fields and the two transforms alone,
    // so no frame is needed between cases.
    speaker.transform().SetPosition({0, 0, c.distance});
    EXPECT_NEAR(audio.Gain(source), c.gain, 1e-5f) << "distance " << c.distance;
  }
  // Half spatial: half of the way from plain to placed.
  source.rolloff = AudioRolloff::Linear;
  speaker.transform().SetPosition({0, 0, 11.0f});
  source.spatialBlend = 0.5f;
  // The placed gain at 11 is 0.5, and halfway from 1 to 0.5 is 0.75.
  EXPECT_NEAR(audio.Gain(source), 0.75f, 1e-5f);
  // Volume and the mixer group's chain multiply in.
  AudioMixerGroup& master = audio.MixerGroup("Master");
  // Sfx is a child of Master, so its chain gives 0.8 * 0.5 = 0.4. With the source's own volume the
  // total is 0.75 * 0.5 * 0.4 = 0.15.
  AudioMixerGroup& sfx = audio.MixerGroup("Sfx", &master);
  master.volume = 0.5f;
  sfx.volume = 0.8f;
  source.outputAudioMixerGroup = &sfx;
  source.volume = 0.5f;
  EXPECT_NEAR(audio.Gain(source), 0.75f * 0.5f * 0.4f, 1e-5f);
  source.mute = true;
  EXPECT_EQ(audio.Gain(source), 0.0f);
}

TEST_F(AudioFixture, VoicesCarryPositionGainAndPan) {
  source.clip = halfSecond;
  source.spatialBlend = 1.0f;
  source.minDistance = 5.0f;
  speaker.transform().SetPosition({3, 0, 0});  // to the listener's right, within full volume
  source.Play();
  world.Step(0.1f);
  const std::vector<AudioVoice> v = Voices();
  ASSERT_EQ(v.size(), 1u);
  // 0.1 s at 22050 samples a second is sample 2205; one sample of slack covers rounding.
  EXPECT_NEAR(v[0].samplePosition, 0.1 * 22050, 1.0);
  EXPECT_NEAR(v[0].gain, 1.0f, 1e-5f);
  EXPECT_NEAR(v[0].pan, 1.0f, 1e-5f);
  // Turned around, the same source is on the left.
  ears.transform().SetRotation(Quaternion::Euler(0, 180, 0));
  EXPECT_NEAR(Voices()[0].pan, -1.0f, 1e-4f);
}

TEST_F(AudioFixture, OneShotsPlayOverTheClipAndEndByThemselves) {
  const AudioClipPtr blip = std::make_shared<AudioClip>("blip", 22050, 0.25f);
  // The source has no clip of its own, so IsPlaying here depends on the one-shots alone. Each
  // keeps its own volume scale, and the voices come in the order they were started.
  source.PlayOneShot(blip, 0.5f);
  source.PlayOneShot(blip, 1.0f);
  EXPECT_TRUE(source.IsPlaying());
  std::vector<AudioVoice> v = Voices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[0].gain, 0.5f);
  EXPECT_FLOAT_EQ(v[1].gain, 1.0f);
  // The blips last 0.25 s: still heard at 0.2 s, gone at 0.3 s.
  world.StepFrames(2, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  world.Step(0.1f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(Voices().empty());
  // Stop ends one-shots too.
  source.PlayOneShot(blip);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioFixture, PlayOnAwakeStartsOnTheFirstFrame) {
  GameObject& radio = world.CreateObject("radio");
  AudioSource& s = radio.AddComponent<AudioSource>();
  s.clip = halfSecond;
  // The flag is set after AddComponent and still counts, because it is read when the first frame
  // runs.
  s.playOnAwake = true;
  EXPECT_FALSE(s.IsPlaying());
  world.Step(0.01f);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_FALSE(source.IsPlaying());  // the default stays silent
}

TEST(ClipSynth, EveryClipIsAudibleBoundedAndTheSameEachTime) {
  for (const std::string& name : ClipSynth::Names()) {
    const AudioClipPtr clip = ClipSynth::Make(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_NEAR(clip->Length(), ClipSynth::LengthOf(name), 1e-3f) << name;
    float peak = 0.0f;
    for (float v : clip->Samples()) {
      // The peak cannot catch a NaN: std::max(peak, NaN) compares false and returns peak, so each
      // sample is tested by itself.
      ASSERT_TRUE(std::isfinite(v)) << name;
      peak = std::max(peak, std::fabs(v));
    }
    // The lower bound catches a clip that is silent or nearly so, the upper one a clip that leaves
    // the -1 to 1 range.
    EXPECT_GT(peak, 0.2f) << name;
    EXPECT_LE(peak, 1.0f) << name;
    // Headless clips keep exactly the length and sample count.
    const AudioClipPtr bare = ClipSynth::Make(name, false);
    EXPECT_FALSE(bare->HasSamples());
    EXPECT_EQ(bare->SampleCount(), clip->SampleCount()) << name;
  }
  // Compares whole sample vectors for exact equality, so any unseeded randomness in the synthesis
  // would fail here.
  EXPECT_EQ(ClipSynth::Make("Whistle")->Samples(), ClipSynth::Make("Whistle")->Samples());
  EXPECT_EQ(ClipSynth::Make("Nope"), nullptr);
}

TEST(AudioClipBank, MakesOnceKeepsAndReportsUnknownNames) {
  World world;
  AudioClipBank& bank = world.Service<AudioClipBank>();
  bank.SetSynthesizeSamples(false);
  const AudioClipPtr goal = bank.Get("Goal");
  ASSERT_NE(goal, nullptr);
  // Compares the shared pointers, not the contents: the second Get must return the very same clip.
  EXPECT_EQ(bank.Get("Goal"), goal);
  EXPECT_FALSE(goal->HasSamples());
  EXPECT_NEAR(goal->Length(), 3.5f, 1e-4f);
  // An unknown name gives null as well as a logged error, so a caller has to be ready for null.
  EXPECT_EQ(bank.Get("Kazoo"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "\"Kazoo\""));
}

}  // namespace
}  // namespace soccer
