/*
 * Turns differences between the session now and the session as last recorded into trace lines.
 * LateUpdate adopts a newly running runner through Joined, then compares the live objects with
 * objects_ and the match with started_, the two scores and possessor_, writing an event for each
 * difference and storing the new value. The end of a session comes by callback instead: OnShutdown
 * writes the remaining despawns and "left", then lets go of the runner. Because runner_ is a bare
 * pointer, runnerRef_ is asked whether the runner still lives before OnDestroy uses it.
 */
#include "game/trace/TraceRecorder.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ball/Ball.h"
#include "game/match/GKBox.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/trace/Trace.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"

namespace soccer {

// The component checks override the template or object name, and a later match wins, so a ball is
// traced as "Ball" whatever its object is called. A player's name comes from the replicated
// nickname.
void TraceRecorder::Spawn(NetworkObject& object) {
  Trace& trace = Trace::Of(world());
  std::string kind = object.TemplateName().empty() ? object.gameObject().Name() : object.TemplateName();
  std::string name = object.gameObject().Name();
  bool bot = false;
  Player* player = object.GetComponent<Player>();
  if (object.GetComponent<GameManager>()) kind = "GameManager";
  if (object.GetComponent<Ball>()) kind = "Ball";
  if (object.GetComponent<GKBox>()) kind = "GKBox";
  if (player) {
    kind = "Player";
    name = player->Nickname.Get().Value();
    bot = player->isBot;
  }
  trace.Event("spawn")
      .Int("obj", object.Id())
      .Str("kind", kind)
      .Str("name", name)
      .Bool("bot", bot)
      .Int("stateAuthority", object.StateAuthority().PlayerId())
      .Int("inputAuthority", object.InputAuthority().PlayerId());
  // The baseline is what was just written, so LateUpdate reports only changes made after this
  // frame.
  Seen seen;
  seen.authority = object.StateAuthority().PlayerId();
  if (player) {
    seen.team = player->TeamID;
    // Someone who chose a team before this peer joined.
    if (seen.team != Team::None) trace.Event("team").Int("obj", object.Id()).Str("team", TeamName(seen.team));
  }
  objects_[object.Id()] = seen;
}

// The peer number is set before the "session" line is begun, so that line already carries it.
void TraceRecorder::Joined(NetworkRunner& runner) {
  runner_ = &runner;
  runnerRef_ = ComponentRef(runner);
  runner.AddCallbacks(*this);
  Trace& trace = Trace::Of(world());
  trace.SetPeer(runner.LocalPlayer().PlayerId());
  trace.Event("session")
      .Str("mode", runner.IsSinglePlayer() ? "single" : "shared")
      .Str("region", runner.SessionInfo().Region())
      .Str("session", runner.SessionInfo().Name())
      .Int("player", runner.LocalPlayer().PlayerId())
      .Bool("master", runner.IsSharedModeMasterClient());
}

// The match values go back to zero as well; otherwise a next session opening at the same score
// would show no change.
void TraceRecorder::ForgetObjects() {
  Trace& trace = Trace::Of(world());
  for (const auto& [id, seen] : objects_) trace.Event("despawn").Int("obj", id);
  objects_.clear();
  started_ = false;
  scoreBlue_ = scoreRed_ = 0;
  possessor_ = 0;
}

// The peer number is cleared only after "left" is written, so the despawns and that line still
// name the player. The runner walks a copy of its callback list, so unregistering here does not
// disturb its loop.
void TraceRecorder::OnShutdown(NetworkRunner& runner, ShutdownReason reason) {
  if (&runner != runner_) return;
  ForgetObjects();
  Trace& trace = Trace::Of(world());
  trace.Event("left").Str("reason", ToString(reason));
  trace.SetPeer(0);
  runner.RemoveCallbacks(*this);
  runner_ = nullptr;
}

void TraceRecorder::OnPlayerLeft(NetworkRunner& runner, PlayerRef player) {
  if (&runner == runner_) Trace::Of(world()).Event("peerLeft").Int("player", player.PlayerId());
}

// Without this the runner would keep calling a destroyed recorder.
void TraceRecorder::OnDestroy() {
  if (runner_ && runnerRef_.Alive()) runner_->RemoveCallbacks(*this);
}

void TraceRecorder::LateUpdate() {
  Trace& trace = Trace::Of(world());
  if (runner_ && !runnerRef_.Alive()) runner_ = nullptr;  // gone without a word (destroyed unstarted)
  NetworkRunner* runner = NetworkRunner::Find(world());
  if (runner && runner->IsRunning() && runner != runner_) Joined(*runner);
  std::vector<NetworkObject*>& live = live_;
  live.clear();
  // The list stays empty unless the watched runner is running, and the loop below then writes a
  // despawn for whatever objects_ still holds.
  if (runner && runner == runner_ && runner->IsRunning())
    for (NetworkObject* o : runner->Objects())
      if (o && o->IsValid()) live.push_back(o);

  for (auto it = objects_.begin(); it != objects_.end();) {
    bool present = false;
    for (const NetworkObject* o : live) present = present || o->Id() == it->first;
    if (present) {
      ++it;
      continue;
    }
    trace.Event("despawn").Int("obj", it->first);
    it = objects_.erase(it);
  }
  for (NetworkObject* o : live) {
    auto it = objects_.find(o->Id());
    if (it == objects_.end()) {
      Spawn(*o);
      continue;
    }
    // Who judges and moves the shared objects: the ball, the goal boxes, the match.
    if (o->IsSceneObject() && o->StateAuthority().PlayerId() != it->second.authority) {
      it->second.authority = o->StateAuthority().PlayerId();
      trace.Event("authority").Int("obj", o->Id()).Int("stateAuthority", it->second.authority);
    }
    if (Player* p = o->GetComponent<Player>()) {
      const Team team = p->TeamID;
      if (team != it->second.team) {
        it->second.team = team;
        trace.Event("team").Int("obj", o->Id()).Str("team", TeamName(team));
      }
    }
  }

  GameManager* gm = world().GetInstance<GameManager>();
  // With no spawned match controller the baselines return to zero without an event, so the next
  // match is compared with 0 : 0.
  if (!gm || !gm->IsSpawned()) {
    started_ = false;
    scoreBlue_ = scoreRed_ = 0;
    possessor_ = 0;
    return;
  }
  const bool started = gm->GameStarted;
  if (started && !started_) trace.Event("started");
  started_ = started;
  const int blue = gm->ScoreBlue, red = gm->ScoreRed;
  // One line carries both scores: going from 1 : 0 to 1 : 1 writes scoreBlue 1 and scoreRed 1.
  if (blue != scoreBlue_ || red != scoreRed_) trace.Event("score").Int("scoreBlue", blue).Int("scoreRed", red);
  scoreBlue_ = blue;
  scoreRed_ = red;
  if (Ball* ball = gm->currentBall; ball && ball->IsSpawned()) {
    NetworkObject* holder = ball->CurPossessorNO;
    // Id 0 stands for no holder. While no ball is spawned possessor_ keeps its value, so a new
    // ball that nobody holds is then traced as a change to null.
    const uint32_t id = holder ? holder->Id() : 0;
    if (id != possessor_)
      trace.Event("possession").Obj("obj", id ? std::optional<uint32_t>(id) : std::nullopt);
    possessor_ = id;
  }
}

}  // namespace soccer
