#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace soccer {
namespace {

std::vector<float> Ramp(size_t n) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<float>(i) / static_cast<float>(n);
  return s;
}

MixVoice VoiceOf(const std::vector<float>& samples, double position, int rate = 48000) {
  MixVoice v;
  v.key = 1;
  v.samples = samples.data();
  v.sampleCount = samples.size();
  v.sampleRate = rate;
  v.position = position;
  return v;
}

std::vector<float> Mix(AudioMixer& mixer, const std::vector<MixVoice>& voices, int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames), -9.0f);
  mixer.Mix(voices, out.data(), frames);
  return out;
}

TEST(AudioMixer, ASoundCarriesOnAcrossFramesWhileTheModelMovesOn) {
  std::vector<float> sine(4800);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = std::sin(static_cast<float>(i) * 0.13f);
  AudioMixer once(48000), twice(48000);
  MixVoice v = VoiceOf(sine, 0);
  v.loop = true;
  const auto whole = Mix(once, {v}, 1600);
  // Frame 1 mixes 800 ahead of the model; the model then says 400 (one
  // frame of playback): the stream goes on from 800, not back to 400.
  const auto first = Mix(twice, {v}, 800);
  v.position = 400;
  const auto second = Mix(twice, {v}, 800);
  for (int f = 0; f < 800; ++f) {
    EXPECT_FLOAT_EQ(first[2 * f], whole[2 * f]);
    EXPECT_FLOAT_EQ(second[2 * f], whole[2 * (f + 800)]) << f;
  }
}

TEST(AudioMixer, FollowsARestartAndALargeDrift) {
  const auto ramp = Ramp(48000);
  AudioMixer mixer(48000);
  Mix(mixer, {VoiceOf(ramp, 24000)}, 100);
  // Played again from the start.
  auto out = Mix(mixer, {VoiceOf(ramp, 0)}, 10);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  // A stalled frame: the model is now a whole second further than the stream.
  Mix(mixer, {VoiceOf(ramp, 100)}, 100);
  out = Mix(mixer, {VoiceOf(ramp, 40000)}, 10);
  EXPECT_FLOAT_EQ(out[0], ramp[40000]);
}

TEST(AudioMixer, GainPanAndSampleRate) {
  const auto ramp = Ramp(1000);
  AudioMixer mixer(48000);
  MixVoice v = VoiceOf(ramp, 0, 24000);  // half the output rate: each sample lasts two frames
  v.gain = 0.5f;
  v.pan = -1.0f;
  const auto out = Mix(mixer, {v}, 200);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.5f * ramp[50]);
  EXPECT_FLOAT_EQ(out[2 * 101], 0.5f * (ramp[50] + ramp[51]) * 0.5f);
  for (int f = 0; f < 200; ++f) EXPECT_EQ(out[2 * f + 1], 0.0f) << "panned hard left";
  // Pitch 2 at the same rate runs twice as fast.
  AudioMixer fast(48000);
  MixVoice p = VoiceOf(ramp, 0);
  p.pitch = 2.0f;
  EXPECT_FLOAT_EQ(Mix(fast, {p}, 20)[2 * 10], ramp[20]);
}

TEST(AudioMixer, AnEndedSoundIsSilentAndAGoneOneIsForgotten) {
  const auto ramp = Ramp(100);
  AudioMixer mixer(48000);
  const auto out = Mix(mixer, {VoiceOf(ramp, 90)}, 50);
  EXPECT_GT(out[2 * 5], 0.0f);
  for (int f = 20; f < 50; ++f) EXPECT_EQ(out[2 * f], 0.0f);
  EXPECT_EQ(mixer.Tracks(), 1u);
  const auto silent = Mix(mixer, {}, 10);
  for (float s : silent) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(mixer.Tracks(), 0u);
  // Voices without samples (headless clips) or with nonsense settings are skipped.
  MixVoice empty = VoiceOf(ramp, 0);
  empty.samples = nullptr;
  MixVoice stopped = VoiceOf(ramp, 0);
  stopped.pitch = 0.0f;
  for (float s : Mix(mixer, {empty, stopped}, 10)) EXPECT_EQ(s, 0.0f);
}

TEST(AudioMixer, TellsTheModelsVoicesApart) {
  auto clip = std::make_shared<AudioClip>("tone", 24000, Ramp(100));
  auto lengthOnly = std::make_shared<AudioClip>("silent", 24000, 1.0f);
  World world;
  const AudioSource* sa = &world.CreateObject("a").AddComponent<AudioSource>();
  const AudioSource* sb = &world.CreateObject("b").AddComponent<AudioSource>();
  const std::vector<AudioVoice> voices{{clip, 10.0, 0.5f, 1.0f, 0.25f, true, sa},
                                       {clip, 20.0, 1.0f, 1.0f, 0.0f, false, sa},  // a one-shot of the same clip
                                       {clip, 10.0, 1.0f, 1.0f, 0.0f, false, sb},
                                       {lengthOnly, 0.0, 1.0f, 1.0f, 0.0f, false, sb}};
  std::vector<MixVoice> mix;
  AudioMixer::FromVoices(voices, mix);
  ASSERT_EQ(mix.size(), 3u);
  EXPECT_NE(mix[0].key, mix[1].key);
  EXPECT_NE(mix[0].key, mix[2].key);
  EXPECT_NE(mix[1].key, mix[2].key);
  EXPECT_EQ(mix[0].sampleRate, 24000);
  EXPECT_EQ(mix[0].position, 10.0);
  EXPECT_FLOAT_EQ(mix[0].gain, 0.5f);
  EXPECT_FLOAT_EQ(mix[0].pan, 0.25f);
  EXPECT_TRUE(mix[0].loop);
  // The same voices next frame keep their keys.
  std::vector<MixVoice> again;
  AudioMixer::FromVoices(voices, again);
  for (size_t i = 0; i < mix.size(); ++i) EXPECT_EQ(mix[i].key, again[i].key);
}

}  // namespace
}  // namespace soccer
