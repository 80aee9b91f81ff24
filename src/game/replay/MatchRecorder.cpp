/*
 * Turns a running match into a Replay held in memory and hands it over when the session stops.
 * LateUpdate drives it: it watches the runner for the end of a session, then samples the current
 * frame. Trace lines arrive separately through AddLine and are tied to the samples by the number
 * of frames recorded so far. Footballers and animator states are stored once in lists, and poses
 * refer to them by small indexes, so those lists and the index map must be reset together with the
 * replay.
 */
#include "game/replay/MatchRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/replay/ReplayError.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/WatchGoalsOffer.h"
#include "game/trace/Trace.h"
#include "game/trace/TraceRecorder.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/sync/Quantize.h"

namespace soccer {

namespace {

Replay::Pose PoseOf(const Transform& t) {
  const Vector3 p = t.Position();
  return {quantize::Length16(p.x), quantize::Length16(p.y), quantize::Length16(p.z),
          quantize::Rotation32(t.Rotation())};
}

// Saturates instead of wrapping: a score of 300 is stored as 255, where a bare cast would give 44.
uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

MatchRecorder& MatchRecorder::Attach(World& world, Finished finished) {
  GameObject& holder = world.CreateObject("MatchRecorder");
  MatchRecorder& recorder = holder.AddComponent<MatchRecorder>();
  world.DontDestroyOnLoad(holder);
  recorder.SetFinished(std::move(finished));
  recorder.Reserve();
  holder.AddComponent<WatchGoalsOffer>().recorder = &recorder;
  return recorder;
}

MatchRecorder& MatchRecorder::KeepMatches(World& world, const std::filesystem::path& dataDir) {
  // The callback outlives this call, so the path is captured by copy; the world is captured by
  // reference and must outlive the recorder.
  MatchRecorder& recorder = Attach(world, [&world, dataDir](Replay&& replay) {
    try {
      ReplayStore(dataDir).Save(replay);
    } catch (const ReplayError& e) {
      world.log().Warning(std::string("replay not kept: ") + e.what());  // the match itself went fine
    }
  });
  MatchRecorder* r = &recorder;
  // The sink keeps a plain pointer, so the recorder has to exist for as long as lines are sent to
  // it.
  Trace::Of(world).SetSink([r](const std::string& line) { r->AddLine(line); });
  // The session's state events (who played, on which team, the score) come
  // from the trace's watcher, as in a headless run; without it a replay's
  // goals would name nobody.
  if (!world.FindObjectOfType<TraceRecorder>()) {
    GameObject& watcher = world.CreateObject("TraceRecorder");
    watcher.AddComponent<TraceRecorder>();
    world.DontDestroyOnLoad(watcher);
  }
  return recorder;
}

// A line past either limit is dropped whole, never cut. The frame number is the count so far: a
// line written before the first sample gets 0, and one written after 120 samples gets 120.
void MatchRecorder::AddLine(const std::string& line) {
  if (replay_.events.size() >= Replay::kMaxEvents || line.size() > Replay::kMaxLineBytes) return;
  replay_.AddEvent(static_cast<uint32_t>(replay_.frames.size()), line);
}

// An object keeps its index for the whole recording, even after it leaves. With at most 32 entries
// the highest index is 31, so 0xFF is free to mean that the list is full.
uint8_t MatchRecorder::FootballerIndex(uint32_t obj) {
  if (const auto it = footballerIndex_.find(obj); it != footballerIndex_.end()) return it->second;
  if (replay_.footballers.size() >= Replay::kMaxFootballers) return 0xFF;
  const auto index = static_cast<uint8_t>(replay_.footballers.size());
  replay_.footballers.push_back({});
  replay_.footballers.back().obj = obj;
  footballerIndex_[obj] = index;
  return index;
}

// A linear search is enough for a short list of names. The limit of 255 states keeps the highest
// index at 254, within a byte; a name that can't be added is recorded as index 0.
uint8_t MatchRecorder::StateIndex(std::string_view name) {
  for (size_t i = 0; i < replay_.states.size(); ++i)
    if (replay_.states[i] == name) return static_cast<uint8_t>(i);
  if (replay_.states.size() >= Replay::kMaxStates || name.size() > Replay::kMaxNameBytes) return 0;
  replay_.states.emplace_back(name);
  return static_cast<uint8_t>(replay_.states.size() - 1);
}

void MatchRecorder::Sample() {
  if (replay_.frames.size() >= Replay::kMaxFrames) return;
  GameManager* gm = world().GetInstance<GameManager>();
  NetworkRunner* runner = NetworkRunner::Find(world());
  if (!gm || !gm->IsSpawned() || !runner || !runner->IsRunning()) return;
  sawMatch_ = true;
  // A fast display must not make the file bigger: samples keep to the nominal rate.
  const auto now = static_cast<float>(world().time().time);
  const float interval = 1.0f / static_cast<float>(replay_.frameRate);
  // The tenth of slack keeps a 60 Hz frame that comes slightly early. The threshold is 15 ms: at
  // 144 Hz, frames come about 6.9 ms apart, so two are too soon (13.9 ms) and the third is sampled
  // (20.8 ms).
  if (!replay_.frames.empty() && now - replay_.frames.back().time < interval * 0.9f) return;
  Replay::Frame frame;
  frame.time = now;
  // Taken before any pose of this frame is added; the count at the end is measured from here.
  frame.firstPose = static_cast<uint32_t>(replay_.poses.size());
  frame.scoreBlue = Clamp8(gm->ScoreBlue);
  frame.scoreRed = Clamp8(gm->ScoreRed);
  // Without a spawned ball the frame keeps the default pose, all words zero.
  if (Ball* ball = gm->currentBall; ball && ball->IsSpawned()) frame.ball = PoseOf(ball->transform());
  for (NetworkObject* o : runner->Objects()) {
    if (!o || !o->IsValid()) continue;
    Player* p = o->GetComponent<Player>();
    if (!p || !p->IsSpawned()) continue;
    const uint8_t index = FootballerIndex(o->Id());
    if (index == 0xFF) continue;
    Replay::Footballer& f = replay_.footballers[index];
    // Names and teams arrive a few frames after the spawn: the latest is what
    // the match showed. A name is text to decode, so it is read at first
    // sight and then twice a second, not every frame.
    if (f.name.empty() || replay_.frames.size() % 30 == 0) {
      const NetworkString<16> name = p->Nickname;
      const std::string_view kept = Utf8::Truncate(name.Value(), Replay::kMaxNameBytes);
      if (f.name != kept) f.name.assign(kept);
    }
    f.team = static_cast<uint8_t>(static_cast<Team>(p->TeamID));
    f.bot = p->isBot;
    f.hairIndex = Clamp16(p->hairIndex);
    f.glassesIndex = Clamp16(p->glassesIndex);
    f.skinColor = Clamp16(p->skinColor);
    Replay::FootballerPose pose;
    pose.footballer = index;
    pose.pose = PoseOf(p->transform());
    if (p->anim) {
      const AnimatorStateInfo info = p->anim->GetCurrentStateInfo(0);
      if (info.Valid()) {
        pose.state = StateIndex(info.name);
        float phase = info.normalizedTime;
        // A looping state keeps only the fraction, so 2.25 becomes 0.25; a state that plays once
        // stops at its end, so 1.4 becomes 1.
        phase = info.loop ? phase - std::floor(phase) : std::clamp(phase, 0.0f, 1.0f);
        // NaN passes through both branches above, and rounding it to an integer has no defined
        // result. A phase of 0.25 is then stored as 16384.
        if (!std::isfinite(phase)) phase = 0.0f;
        pose.phase = static_cast<uint16_t>(std::lround(phase * 65535.0f));
      }
    }
    replay_.poses.push_back(pose);
  }
  frame.poseCount = static_cast<uint8_t>(replay_.poses.size() - frame.firstPose);
  replay_.frames.push_back(frame);
}

void MatchRecorder::LateUpdate() {
  NetworkRunner* runner = NetworkRunner::Find(world());
  const bool running = runner && runner->IsRunning();
  // Acts only on the change from running to stopped, and before Sample, so a finished session's
  // frames don't mix with new ones.
  if (wasRunning_ && !running) Finish();
  wasRunning_ = running;
  Sample();
}

// Calling this twice is harmless: the first call clears sawMatch_, so the second hands on nothing.
// The replay has been moved from, so it is replaced by a fresh one, which needs its room reserved
// again.
void MatchRecorder::Finish() {
  if (sawMatch_ && !replay_.frames.empty() && finished_) finished_(std::move(replay_));
  replay_ = Replay{};
  Reserve();
  footballerIndex_.clear();
  sawMatch_ = false;
}

// Hands on a match that is still being recorded when the object goes away.
void MatchRecorder::OnDestroy() { Finish(); }

void MatchRecorder::Reserve() {
  // Room for a long match's lines and frames up front: growing these in the
  // middle of play would allocate (and copy) while the match runs.
  replay_.events.reserve(kReservedEvents);
  replay_.eventText.reserve(kReservedEvents * kReservedLineBytes);
  replay_.frames.reserve(kReservedFrames);
  replay_.poses.reserve(kReservedFrames * kReservedFootballers);
}

}  // namespace soccer
