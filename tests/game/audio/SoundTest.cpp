/*
 * Tests the sound effects without an audio device: named sounds, the match sounds from data, the
 * footballer's animation events, root motion and the proximity sound. The Sounds fixture turns
 * sample synthesis off, and Model adds an animator, a source and an event receiver wired together.
 * Results are read from the source's state, such as its volume, pitch and list of one-shots. That
 * list carries over between calls, so the Model tests stop the source before they count again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/audio/AnimEvents.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MatchAudio.h"
#include "game/audio/RootMotionHandler.h"
#include "game/audio/SoundManager.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Sounds : public ::testing::Test {
 protected:
  Sounds() {
    world.log().SetEcho(false);
    world.Service<AudioClipBank>().SetSynthesizeSamples(false);
  }
  World world;
};

TEST_F(Sounds, NamedSoundsVaryAFewPercentEachPlay) {
  GameObject& o = world.CreateObject("AudioManager");
  // Inactive while the list is filled, so the manager starts with the sound already in it; the
  // source used below must exist after activation.
  o.SetActive(false);
  AudioManager& manager = o.AddComponent<AudioManager>();
  Sound cheer;
  cheer.name = "Cheer";
  cheer.clip = world.Service<AudioClipBank>().Get("Goal");
  manager.sounds.push_back(cheer);  // the record's own defaults: 0.75, ±10 %, pitch 1, ±10 %
  o.SetActive(true);

  AudioSource& source = *manager.Find("Cheer")->source;
  // Each minimum starts far too high and each maximum too low, so the first play replaces them.
  float vMin = 1e9f, vMax = 0.0f, pMin = 1e9f, pMax = 0.0f;
  for (int i = 0; i < 400; ++i) {
    manager.Play("Cheer");
    vMin = std::min(vMin, source.volume), vMax = std::max(vMax, source.volume);
    pMin = std::min(pMin, source.pitch), pMax = std::max(pMax, source.pitch);
  }
  // The variation reaches 5 % to either side of the base value, so the volume stays within 0.7125
  // and 0.7875.
  EXPECT_GE(vMin, 0.75f * 0.95f);
  EXPECT_LE(vMax, 0.75f * 1.05f);
  EXPECT_GE(pMin, 0.95f);
  EXPECT_LE(pMax, 1.05f);
  // The range is 0.075 wide and a spread above 0.06 is required; with 400 plays, missing that by
  // chance is very unlikely.
  EXPECT_GT(vMax - vMin, 0.75f * 0.08f) << "it does vary";
  EXPECT_GT(pMax - pMin, 0.08f);
  EXPECT_TRUE(source.IsPlaying());
  manager.Stop("Cheer");
  EXPECT_FALSE(source.IsPlaying());

  // An unknown name only leaves a warning.
  manager.Play("Nope");
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Sound: Nope not found!"));
}

TEST_F(Sounds, TheMatchSoundsFromDataPlayThroughTheEffectsGroup) {
  const auto built = MatchAudio::Build(world, AudioData::Load(world));
  for (const char* name : {"Whistle", "Goal"}) {
    Sound* s = built.sounds->Find(name);
    ASSERT_NE(s, nullptr) << name;
    built.sounds->Play(name);
    EXPECT_TRUE(s->source->IsPlaying()) << name;
    EXPECT_EQ(s->source->outputAudioMixerGroup->name, "Effects");
    // The extra 0.1 s carries the run past the clip's end, where a one-frame difference no longer
    // matters.
    world.RunFor(s->clip->Length() + 0.1f, kFrame);
    EXPECT_FALSE(s->source->IsPlaying()) << name << " ends on time, headless too";
  }
}

// The footballer's model: animator, event receiver and its source.
class Model : public Sounds {
 protected:
  // The world belongs to the Sounds base, which is constructed first, so it can be used in the
  // initialiser here. The object stays inactive until the receiver has its source and clips.
  Model() : object(world.CreateObject("Model")) {
    object.SetActive(false);
    animator = &object.AddComponent<Animator>(world.Service<AnimationLibrary>().Controller("Footballer"));
    source = &object.AddComponent<AudioSource>();
    events = &object.AddComponent<AnimEvents>();
    events->audio = source;
    events->Configure(AudioData::Load(world), world.Service<AudioClipBank>());
    object.SetActive(true);
  }
  AnimationEvent Event(const char* function, float weight = 1.0f) {
    AnimationEvent e;
    e.function = function;
    e.weight = weight;
    return e;
  }
  // Looks the handler up by name and calls it directly, without the animator. The return leaves at
  // the first match, so the failure is reached only when no name fits.
  void Call(const char* function, float weight = 1.0f) {
    for (const AnimationEventHandler& h : events->AnimationEventHandlers())
      if (h.name == function) return h.call(*events, Event(function, weight));
    ADD_FAILURE() << "no handler " << function;
  }

  GameObject& object;
  Animator* animator = nullptr;
  AudioSource* source = nullptr;
  AnimEvents* events = nullptr;
};

TEST_F(Model, EveryEventInTheAnimationDataHasAHandlerThatPlays) {
  const auto controller = world.Service<AnimationLibrary>().Controller("Footballer");
  int played = 0;
  for (const AnimatorLayer& layer : controller->layers)
    for (const AnimatorState& state : layer.states) {
      // Clears what the previous state left playing, so its sounds are not counted again for this
      // one.
      source->Stop();
      animator->Play(state.name, -1, 0.0f);
      world.RunFor(2.5f, kFrame);
      played += static_cast<int>(source->OneShots().size());
    }
  // Looks at the log of the whole run, so one event without a handler in any state fails the test.
  EXPECT_FALSE(world.log().Contains(LogLevel::Warning, "no receiver for animation event"));
  EXPECT_GT(played, 0);
}

TEST_F(Model, HandlersSetVolumeRangeAndPitchByTheirTable) {
  struct Case {
    const char* handler;
    float volume, minDistance, maxDistance;
    bool randomPitch;
  };
  const Case cases[] = {
      {"OnFootstep", 0.4f, 2, 20, false},          {"OnLand", 0.2f, 2, 20, false},
      {"KickWoosh", 1, 2, 30, false},              {"Jump", 1, 2, 20, false},
      {"DragWoosh", 1, 2, 20, true},               {"DragDash", 1, 2, 20, true},
      {"Slide", 1, 2, 20, false},                  {"PowerShot", 1, 10, 50, false},
      {"Steal", 1, 10, 30, true},                  {"Direct", 1, 10, 50, true},
      {"MysticWooshLongFunc", 1, 10, 50, true},    {"AirSliceShortFunc", 1, 10, 50, true},
      {"FearFunc", 1, 10, 50, true},               {"DarkWooshFunc", 1, 10, 50, true},
      {"LightFlareCastFunc", 1, 10, 50, true},     {"BallBounceFunc", 1, 10, 30, true},
  };
  for (const Case& c : cases) {
    // Empties the one-shot list, so the single entry expected below comes from this handler.
    source->Stop();
    source->pitch = 5.0f;  // a marker no random pick can give
    Call(c.handler);
    ASSERT_EQ(source->OneShots().size(), 1u) << c.handler;
    EXPECT_EQ(source->volume, c.volume) << c.handler;
    EXPECT_EQ(source->minDistance, c.minDistance) << c.handler;
    EXPECT_EQ(source->maxDistance, c.maxDistance) << c.handler;
    if (c.randomPitch) {
      EXPECT_TRUE(source->pitch >= 0.8f && source->pitch <= 1.2f) << c.handler;
    } else {
      EXPECT_EQ(source->pitch, 5.0f) << c.handler << " keeps the pitch it found";
    }
  }
}

TEST_F(Model, AFootstepAfterADashKeepsTheDashPitchAndFadingStepsAreSilent) {
  Call("DragDash");
  const float dashPitch = source->pitch;
  source->Stop();
  Call("OnFootstep");
  // Footsteps leave the pitch alone, so the random value the dash picked is still there.
  EXPECT_EQ(source->pitch, dashPitch);
  EXPECT_EQ(source->OneShots().size(), 1u);
  source->Stop();
  // A step whose animation is blended in at less than half its weight makes no sound; 0.49 lies
  // just below that limit.
  Call("OnFootstep", 0.49f);
  EXPECT_TRUE(source->OneShots().empty());
  events->FootstepAudioClips.clear();
  // Back at full weight, so the silence comes from the empty clip list alone.
  Call("OnFootstep");
  EXPECT_TRUE(source->OneShots().empty());

  // Built by hand, because Call() fills in just the function name and the weight.
  AnimationEvent celebrate = Event("CelebrateEvent");
  celebrate.floatParameter = 1.0f;
  for (const AnimationEventHandler& h : events->AnimationEventHandlers())
    if (h.name == "CelebrateEvent") h.call(*events, celebrate);
  EXPECT_EQ(events->moveForwardAnim, 1.0f);
  EXPECT_TRUE(source->OneShots().empty()) << "it only stores the value";
}

TEST_F(Model, RootMotionGoesToTheHandlerNotTheModel) {
  auto& handler = object.AddComponent<RootMotionHandler>();
  animator->applyRootMotion = true;
  world.Step(kFrame);  // the handler starts
  ASSERT_EQ(handler.anim, animator);
  const Vector3 start = object.transform().Position();
  animator->Play("滑跪", -1, 0.0f);
  world.RunFor(0.3f, kFrame);
  EXPECT_GT(handler.posdelta.Magnitude(), 0.0f);
  // With the handler present the motion ends up in its posdelta, and the model must not move at
  // all, hence the exact comparison.
  EXPECT_EQ(object.transform().Position(), start);
  // Removes the component and not the object, so the animator goes on playing and applies the
  // motion itself.
  world.Destroy(handler);
  world.RunFor(0.2f, kFrame);
  EXPECT_NE(object.transform().Position(), start) << "without the handler the model moves itself";
}

TEST_F(Sounds, AProximitySoundPlaysOnceOnly) {
  GameObject& footballer = world.CreateObject("Footballer");
  GameObject& o = world.CreateObject("Crowd");
  AudioSource& aud = o.AddComponent<AudioSource>();
  aud.clip = world.Service<AudioClipBank>().Get("Crowd");
  SoundManager& sound = o.AddComponent<SoundManager>();
  sound.PlayNearPlayer = true;
  sound.player = &footballer;
  // The sound's object is at the origin, so x is the distance: 10 m is too far, 3.9 m is near
  // enough.
  footballer.transform().SetPosition({10, 0, 0});
  world.Step(kFrame);
  EXPECT_FALSE(aud.IsPlaying());
  footballer.transform().SetPosition({3.9f, 0, 0});
  world.Step(kFrame);
  EXPECT_TRUE(aud.IsPlaying());
  aud.Stop();
  // Leaving and coming back must not start it again, not even at distance 0.
  for (float x : {10.0f, 1.0f, 10.0f, 0.0f}) {
    footballer.transform().SetPosition({x, 0, 0});
    world.Step(kFrame);
    EXPECT_FALSE(aud.IsPlaying());
  }

  // With no footballer given it never plays; PlaySound picks from its list.
  SoundManager& other = world.CreateObject("Other").AddComponent<SoundManager>();
  other.PlayNearPlayer = true;
  world.Step(kFrame);
  other.clips = {world.Service<AudioClipBank>().Get("Kick")};
  other.PlaySound();  // no source on its object: nothing, no crash
  sound.clips = {world.Service<AudioClipBank>().Get("Kick"), world.Service<AudioClipBank>().Get("BallBounce")};
  sound.PlaySound();
  // The pick is random, so either name is right. A direct call still plays although the proximity
  // sound has been used up.
  EXPECT_TRUE(aud.clip->Name() == "Kick" || aud.clip->Name() == "BallBounce");
  EXPECT_TRUE(aud.IsPlaying());
}

}  // namespace
}  // namespace soccer
