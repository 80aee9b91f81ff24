#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "game/headless/HeadlessOptions.h"
#include "game/headless/InputScript.h"

namespace soccer {

class Button;
class UIGameMenu;
class World;

// `soccer --headless`: the game without a window. It opens the arena of
// its mode, fills in the game menu as a player would (nickname, region,
// room name), presses the join button, picks a team on the team panel,
// feeds the input script to the input service, and leaves through the
// menu's disconnect once --seconds of simulated time have passed.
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
  // started or was lost; 2: the options, the data or the script were bad.
  // Messages go to `err`; the summary (with --summary) to `out`.
  int Run(std::ostream& out, std::ostream& err);

 private:
  enum class Phase { Joining, Playing, Leaving, Done };

  bool Prepare(std::ostream& err);
  void Frame();
  void DriveMenu(UIGameMenu& menu);
  void ChooseTeam();
  void CloseAdvert();

  HeadlessOptions options_;
  std::unique_ptr<World> world_;
  std::optional<InputScriptPlayer> script_;
  std::unique_ptr<std::ostream> traceFile_;
  std::function<void(const std::string&)> summarySink_;
  Phase phase_ = Phase::Joining;
  bool joinPressed_ = false;
  double leaveAt_ = 0.0;
  double nextTeamTry_ = 0.0;
  int teamTries_ = 0;
  bool lastWantsBlue_ = true;
  int exitCode_ = 0;
};

}  // namespace soccer
