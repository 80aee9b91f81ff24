#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/match/Team.h"

namespace soccer {

// How a headless run enters play: the game menu's four start conditions.
enum class HeadlessMode { Single = 0, Quick = 1, Public = 2, Private = 3 };

// The command line of `soccer --headless`, parsed by the program and checked
// here, so the game's rules about it live with the game:
//   --mode single|quick|public|private [--room NAME] [--region asia|us|eu|sa]
//   [--server HOST:PORT] [--name NICK] [--team blue|red] [--seconds S]
//   [--seed N] [--data-dir DIR] [--input-script FILE] [--trace FILE|-] [--summary]
//   [--allies 0..2] [--enemies 0..3] [--skills NAME,NAME] [--abilities NAME,NAME,NAME]
//   [--bot-level easy|normal|hard] [--autopilot] [--until-end] [--user-profile] [--assets DIR]
//   [--click NAME|=TEXT|@S ...] [--record FILE]
// or, to check a recorded match instead of playing: --replay FILE [--summary] [--trace FILE|-]
struct HeadlessOptions {
  HeadlessMode mode = HeadlessMode::Single;
  std::string room;      // public and private rooms
  std::string region;    // empty: the stored choice
  std::string server;    // empty: the region table's address
  std::string name;      // empty: the stored nickname (or the menu's generated one)
  Team team = Team::None;  // online: the team to ask for; None picks the smaller side
  double seconds = 60.0;   // simulated seconds before leaving
  uint64_t seed = 1;
  bool seedGiven = false;  // --seed was on the command line: the first nickname comes from the seed too
  std::string dataDir;      // empty: a fresh temporary profile (or the user's own with userProfile)
  bool userProfile = false;  // play on the player's own saved profile when no dataDir is given
  std::string assetsDir;    // the shipped data files; empty: the folder built in
  std::string inputScript;  // JSON lines of timed input records
  std::string trace;        // "-" for standard output
  bool summary = false;     // print a readable summary of the trace at the end
  // Single-player team sizes on the menu's drop-downs; none given: no bots, so
  // scripted runs play alone.
  std::optional<int> allies;
  std::optional<int> enemies;
  std::string botLevel;  // "easy", "normal" or "hard" for the enemies; empty: the menu's default (normal)
  std::vector<std::string> skills;     // SkillFlags names, switched on in the loadout before the match
  std::vector<std::string> abilities;  // AbilityFlags names
  bool autopilot = false;  // the bot controller drives the human footballer
  bool untilEnd = false;   // play until the match has ended and the client has left
  std::vector<std::string> clicks;  // buttons pressed in turn from the main menu (ScriptedClicks)
  std::string record;  // the match's replay goes to this file
  std::string replay;  // read this replay and write its events (trace, summary) instead of playing

  static constexpr size_t kMaxRoomName = 32;
  static constexpr size_t kMaxNickname = 16;
  static constexpr double kMaxSeconds = 24.0 * 3600.0;
  // --until-end without --seconds: a match that has not ended by then has stalled.
  static constexpr double kUntilEndCap = 30.0 * 60.0;

  // Fills `error` and returns false for options that cannot be run.
  bool Validate(std::string& error) const;

  static std::optional<HeadlessMode> ParseMode(const std::string& text);
  static std::optional<Team> ParseTeam(const std::string& text);
  static bool IsRegion(const std::string& code);
  // "A,B,C" into its names; empty parts are kept so they are reported.
  static std::vector<std::string> SplitNames(const std::string& text);
  // The loadout's limits (maxSkillSelections, maxAbilitySelections).
  static constexpr size_t kMaxSkills = 2;
  static constexpr size_t kMaxAbilities = 3;

 private:
  static bool CheckNames(const std::vector<std::string>& names, const char* flag, size_t most, std::string& error);
};

}  // namespace soccer
