/*
 * Answers named events of the animation clips, nearly all by playing a sound through one
 * AudioSource. The handler table ties an event's name to a method, the sound methods hand a clip,
 * volume and range to PlayAt, and PlayAt does the playing. Configure has to run first to fill the
 * clips, and `audio` must be set or nothing is heard. As the source is shared, what PlayAt writes
 * to it stays there until something writes over it.
 */
#include "game/audio/AnimEvents.h"

#include <array>

#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/audio/AudioData.h"

namespace soccer {

namespace {
// A footstep of a clip that is being blended out stays silent.
constexpr float kFootstepMinWeight = 0.5f;
}  // namespace

std::span<const AnimationEventHandler> AnimEvents::AnimationEventHandlers() const {
  // Static, because the returned span only points at the table. The strings are the event names,
  // so a new handler needs an entry here and the 17 raised with it.
  static constexpr std::array<AnimationEventHandler, 17> kHandlers{
      EventHandler<&AnimEvents::OnFootstep>("OnFootstep"),
      EventHandler<&AnimEvents::OnLand>("OnLand"),
      EventHandler<&AnimEvents::KickWoosh>("KickWoosh"),
      EventHandler<&AnimEvents::Jump>("Jump"),
      EventHandler<&AnimEvents::DragWoosh>("DragWoosh"),
      EventHandler<&AnimEvents::DragDash>("DragDash"),
      EventHandler<&AnimEvents::Slide>("Slide"),
      EventHandler<&AnimEvents::PowerShot>("PowerShot"),
      EventHandler<&AnimEvents::Steal>("Steal"),
      EventHandler<&AnimEvents::Direct>("Direct"),
      EventHandler<&AnimEvents::MysticWooshLongFunc>("MysticWooshLongFunc"),
      EventHandler<&AnimEvents::AirSliceShortFunc>("AirSliceShortFunc"),
      EventHandler<&AnimEvents::FearFunc>("FearFunc"),
      EventHandler<&AnimEvents::DarkWooshFunc>("DarkWooshFunc"),
      EventHandler<&AnimEvents::LightFlareCastFunc>("LightFlareCastFunc"),
      EventHandler<&AnimEvents::BallBounceFunc>("BallBounceFunc"),
      EventHandler<&AnimEvents::CelebrateEvent>("CelebrateEvent"),
  };
  return kHandlers;
}

void AnimEvents::Configure(const AudioData& data, AudioClipBank& bank) {
  const AudioData::EventClips& e = data.events;
  dragWoosh = bank.Get(e.dragWoosh);
  dragDash = bank.Get(e.dragDash);
  jump = bank.Get(e.jump);
  kickWoosh = bank.Get(e.kickWoosh);
  slide = bank.Get(e.slide);
  powerShot = bank.Get(e.powerShot);
  steal = bank.Get(e.steal);
  direct = bank.Get(e.direct);
  MysticWooshLong = bank.Get(e.MysticWooshLong);
  AirSliceShort = bank.Get(e.AirSliceShort);
  Fear = bank.Get(e.Fear);
  DarkWoosh = bank.Get(e.DarkWoosh);
  LightFlareCast = bank.Get(e.LightFlareCast);
  BallBounce = bank.Get(e.BallBounce);
  // Emptied first, so configuring again replaces the footsteps instead of adding to them.
  FootstepAudioClips.clear();
  for (const std::string& name : data.footsteps) FootstepAudioClips.push_back(bank.Get(name));
  LandingAudioClip = bank.Get(data.landing);
}

void AnimEvents::PlayAt(const AudioClipPtr& clip, float volume, float minDistance, float maxDistance,
                        bool randomPitch) {
  // Without a source the event is dropped before a pitch is drawn, so the World's random sequence
  // does not move.
  if (!audio) return;
  if (randomPitch) audio->pitch = world().random().Range(0.8f, 1.2f);
  audio->volume = volume;
  // The ranges only mean something to a 3D source: footsteps and kicks
  // across the pitch are quieter and come from their side.
  audio->spatialBlend = 1.0f;
  audio->minDistance = minDistance;
  audio->maxDistance = maxDistance;
  audio->PlayOneShot(clip);
}

void AnimEvents::OnFootstep(const AnimationEvent& event) {
  // A weight of exactly 0.5 still sounds, so two clips blended evenly can both step.
  if (event.weight < kFootstepMinWeight || FootstepAudioClips.empty()) return;
  // Relies on the integer Range leaving out its upper end: 4 clips give 0 to 3, the valid indices.
  const int pick = world().random().Range(0, static_cast<int>(FootstepAudioClips.size()));
  PlayAt(FootstepAudioClips[static_cast<size_t>(pick)], 0.4f, 2.0f, 20.0f, false);
}

void AnimEvents::OnLand(const AnimationEvent&) { PlayAt(LandingAudioClip, 0.2f, 2.0f, 20.0f, false); }
void AnimEvents::KickWoosh() { PlayAt(kickWoosh, 1.0f, 2.0f, 30.0f, false); }
void AnimEvents::Jump() { PlayAt(jump, 1.0f, 2.0f, 20.0f, false); }
void AnimEvents::DragWoosh() { PlayAt(dragWoosh, 1.0f, 2.0f, 20.0f, true); }
void AnimEvents::DragDash() { PlayAt(dragDash, 1.0f, 2.0f, 20.0f, true); }
void AnimEvents::Slide() { PlayAt(slide, 1.0f, 2.0f, 20.0f, false); }
// From here on the ranges start at 10 instead of 2 and end at 30 or 50, so these sounds carry
// further across the pitch than steps and dashes.
void AnimEvents::PowerShot() { PlayAt(powerShot, 1.0f, 10.0f, 50.0f, false); }
void AnimEvents::Steal() { PlayAt(steal, 1.0f, 10.0f, 30.0f, true); }
void AnimEvents::Direct() { PlayAt(direct, 1.0f, 10.0f, 50.0f, true); }
void AnimEvents::MysticWooshLongFunc() { PlayAt(MysticWooshLong, 1.0f, 10.0f, 50.0f, true); }
void AnimEvents::AirSliceShortFunc() { PlayAt(AirSliceShort, 1.0f, 10.0f, 50.0f, true); }
void AnimEvents::FearFunc() { PlayAt(Fear, 1.0f, 10.0f, 50.0f, true); }
void AnimEvents::DarkWooshFunc() { PlayAt(DarkWoosh, 1.0f, 10.0f, 50.0f, true); }
void AnimEvents::LightFlareCastFunc() { PlayAt(LightFlareCast, 1.0f, 10.0f, 50.0f, true); }
void AnimEvents::BallBounceFunc() { PlayAt(BallBounce, 1.0f, 10.0f, 30.0f, true); }

}  // namespace soccer
