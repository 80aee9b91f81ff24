#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "game/bots/BotData.h"

#include "game/headless/HeadlessOptions.h"
#include "game/headless/InputScript.h"
#include "game/headless/ScriptedClicks.h"

namespace soccer {

class Button;
class MatchRecorder;
class UIGameMenu;
class World;

// `soccer --headless`: the game without a window. It opens the arena of
// its mode, fills in the game menu as a player would (nickname, region,
// room name), presses the join button, picks a team on the team panel,
// feeds the input script to the input service (or lets the bot controller
// drive the footballer: --autopilot), and leaves through the menu's
// disconnect once --seconds of the run's frames have passed (simulated time,
// and the frames a paused game steps with no time in them). With
// --until-end it plays until the match has ended and the game has left by
// itself; --seconds (30 simulated minutes unless given) is then the cap
// past which the match counts as stalled. Before joining a single-player
// match it picks the team sizes on the menu's drop-downs and switches the
// loadout toggles named by --skills and --abilities.
// With --click it starts at the main menu instead and presses the named
// buttons in turn, as a player would (see ScriptedClicks); the presses
// decide where it goes, and the run fails when one never shows.
// With --record the match's replay is written at the end; --replay FILE
// plays nothing and writes a recorded match's events as its run did.
// Single-player steps a fixed frame time as fast as it can; online runs
// keep to the wall clock. The trace goes to --trace.
class HeadlessClient {
 public:
  static constexpr float kFrameTime = 1.0f / 60.0f;
  // Waiting for the session to close after the disconnect, at most.
  static constexpr double kLeaveGrace = 5.0;

  explicit HeadlessClient(HeadlessOptions options);
  ~HeadlessClient();

  // Runs to the end. 0: the run went as asked; 1: the session never
  // started or was lost, or a --click never showed; 2: the options, the
  // data or the script were bad, or the trace could not be written.
  // Messages go to `err`; the summary (with --summary) to `out`.
  int Run(std::ostream& out, std::ostream& err);
  // Once `flag` is set (by a signal handler, say) the run leaves its session
  // as it would at its time limit. The flag must outlive the run.
  void LeaveWhen(const std::atomic<bool>* flag) { leaveFlag_ = flag; }
  // Simulated seconds the run has stepped so far (all of it once Run returns).
  double SimulatedSeconds() const;
  // The run's World (null before Run), for tests that look at what it left.
  World* GetWorld() const { return world_.get(); }
  // Called after every frame, with the run's World (a benchmark's probe).
  void OnFrame(std::function<void(const World&)> probe) { frameProbe_ = std::move(probe); }
  // Called once the run's World exists, before its first scene (the
  // program hands the game what only it can, such as hosting a server).
  void OnSetup(std::function<void(World&)> setup) { setup_ = std::move(setup); }

 private:
  enum class Phase { Joining, Playing, Leaving, Done };

  bool Prepare(std::ostream& err);
  // --replay: the recorded match's events to the trace and the summary, as its run wrote them.
  int RunReplay(std::ostream& out, std::ostream& err);
  static std::filesystem::path MakeTempDataDir(std::ostream& err);
  void Frame();
  void StepWorld(World& w);
  void DriveMenu(UIGameMenu& menu);
  void ChooseTeam();
  void CloseAdvert();
  // The loadout toggles of --skills and --abilities; false (with failure_) when one is not offered.
  bool ChooseLoadout();
  void ChooseBots();
  void StartAutopilot();
  void Fail(std::string message, int code);

  HeadlessOptions options_;
  std::filesystem::path tempDataDir_;  // removed with the client; empty when the run names its folder
  std::unique_ptr<World> world_;
  BotData bots_;
  std::optional<InputScriptPlayer> script_;
  std::optional<ScriptedClicks> clicks_;
  std::unique_ptr<std::ostream> traceFile_;
  std::function<void(const std::string&)> summarySink_;
  // Seconds of frames the run has stepped, a pause of the game included: the
  // script, the time limit and the wall clock follow it.
  double runClock_ = 0.0;
  Phase phase_ = Phase::Joining;
  bool joinPressed_ = false;
  double leaveAt_ = 0.0;
  double nextTeamTry_ = 0.0;
  int teamTries_ = 0;
  bool lastWantsBlue_ = true;
  int exitCode_ = 0;
  std::string failure_;
  bool autopilotStarted_ = false;
  uint32_t autopilot_ = 0;  // the ObjectId of the autopilot, 0 when none
  bool sawEnd_ = false;
  int advertCheck_ = 0;
  const std::atomic<bool>* leaveFlag_ = nullptr;
  std::function<void(const World&)> frameProbe_;
  std::function<void(World&)> setup_;
  MatchRecorder* recorder_ = nullptr;  // owned by the World
};

}  // namespace soccer
