#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "client/AudioMixer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "game/GameHarness.h"
#include "game/audio/AnimEvents.h"

namespace soccer::gametest {
namespace {

constexpr int kRate = 48000;

struct Level {
  double left = 0.0, right = 0.0;  // RMS of each channel
  double Total() const { return left + right; }
};

// A second of what the sound device would play, one frame at a time as the
// client feeds it: the model's voices for the frame, mixed, then the model
// moves on.
Level RenderSecond(World& world) {
  AudioSystem& audio = world.Service<AudioSystem>();
  AudioMixer mixer(kRate);
  std::vector<AudioVoice> voices;
  std::vector<MixVoice> mix;
  std::vector<float> out(2 * kRate / 60);
  double sumL = 0.0, sumR = 0.0;
  size_t frames = 0;
  for (int f = 0; f < 60; ++f) {
    audio.Voices(voices);
    AudioMixer::FromVoices(voices, mix);
    mixer.Mix(mix, out.data(), kRate / 60);
    for (int i = 0; i < kRate / 60; ++i) {
      sumL += out[2 * i] * out[2 * i];
      sumR += out[2 * i + 1] * out[2 * i + 1];
    }
    frames += kRate / 60;
    audio.Advance(1.0f / 60.0f);
  }
  return {std::sqrt(sumL / frames), std::sqrt(sumR / frames)};
}

// A steady tone a second long, so the level says only how loud it is heard.
AudioClipPtr Tone() {
  std::vector<float> samples(kRate);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  return std::make_shared<const AudioClip>("tone", kRate, std::move(samples));
}

// A single-player match with one bot: the player's own footballer stands in
// front of the camera, the bot is moved far off to the camera's right. The
// same kick, and the same footstep, played by each through its animation
// events: the far one is heard much quieter and from the right, the near one
// loud and centred.
TEST(MatchSoundMix, AFarFootballersKickAndFootstepAreQuieterAndPannedToItsSideInTheMixedOutput) {
  GameHarness net;
  net.botEnemies = 1;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(5.0);  // past the kick-off, the camera behind the footballer
  World& world = net.world(0);
  World::Scope scope(world);
  const AudioListener* listener = world.Service<AudioSystem>().Listener();
  ASSERT_NE(listener, nullptr) << "the match scene has nobody listening";

  Player& near = net.local(0);
  Player* far = nullptr;
  for (Player* p : world.FindObjectsOfType<Player>())
    if (p->isBot) far = p;
  ASSERT_NE(far, nullptr);
  const Transform& ears = listener->transform();
  Vector3 side = ears.Right();
  side.y = 0.0f;
  far->transform().SetPosition(Vector3(ears.Position().x, near.transform().Position().y, ears.Position().z) +
                               side.Normalized() * 40.0f);

  const AudioClipPtr tone = Tone();
  // Whatever plays already (music, crowd) is silenced so only these sounds count.
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) s->Stop();
  ASSERT_EQ(RenderSecond(world).Total(), 0.0);

  // A kick and a footstep, each played by its animation event on one footballer.
  struct Sound {
    const char* name;
    void (*play)(AnimEvents&, const AudioClipPtr&);
  };
  const Sound sounds[] = {
      {"kick",
       [](AnimEvents& e, const AudioClipPtr& clip) {
         e.kickWoosh = clip;
         e.KickWoosh();
       }},
      {"footstep",
       [](AnimEvents& e, const AudioClipPtr& clip) {
         e.FootstepAudioClips = {clip};
         AnimationEvent step;
         step.function = "OnFootstep";
         e.OnFootstep(step);
       }},
  };
  for (const Sound& sound : sounds) {
    SCOPED_TRACE(sound.name);
    auto heard = [&](Player& p) {
      AnimEvents* events = p.playerGFX->GetComponent<AnimEvents>();
      EXPECT_NE(events, nullptr);
      if (!events) return Level{};
      sound.play(*events, tone);
      const Level level = RenderSecond(world);
      events->audio->Stop();
      return level;
    };
    const Level nearLevel = heard(near);
    const Level farLevel = heard(*far);
    std::cout << sound.name << ": near L " << nearLevel.left << " R " << nearLevel.right << ", far L "
              << farLevel.left << " R " << farLevel.right << "\n";
    ASSERT_GT(nearLevel.Total(), 0.01);
    EXPECT_LT(farLevel.Total(), 0.25 * nearLevel.Total()) << "40 m off is not much quieter than in front";
    EXPECT_GT(farLevel.Total(), 0.0) << "still heard";
    EXPECT_GT(farLevel.right, 2.0 * farLevel.left) << "a footballer to the right is heard from the right";
    EXPECT_NEAR(nearLevel.left, nearLevel.right, 0.25 * nearLevel.Total()) << "in front is heard in the middle";
  }
}

}  // namespace
}  // namespace soccer::gametest
