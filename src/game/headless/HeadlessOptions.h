#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/match/Team.h"

namespace soccer {

// How a headless run enters play: the game menu's four start conditions.
enum class HeadlessMode { Single = 0, Quick = 1, Public = 2, Private = 3 };

// The command line of `soccer --headless`, parsed by the program and checked
// here, so the game's rules about it live with the game:
//   --mode single|quick|public|private [--room NAME] [--region asia|us|eu|sa]
//   [--server HOST:PORT] [--name NICK] [--team blue|red] [--seconds S]
//   [--seed N] [--data-dir DIR] [--input-script FILE] [--trace FILE|-] [--summary]
struct HeadlessOptions {
  HeadlessMode mode = HeadlessMode::Single;
  std::string room;      // public and private rooms
  std::string region;    // empty: the stored choice
  std::string server;    // empty: the region table's address
  std::string name;      // empty: the stored nickname (or the menu's generated one)
  Team team = Team::None;  // online: the team to ask for; None picks the smaller side
  double seconds = 60.0;   // simulated seconds before leaving
  uint64_t seed = 1;
  std::string dataDir;      // empty: the user's data directory
  std::string inputScript;  // JSON lines of timed input records
  std::string trace;        // "-" for standard output
  bool summary = false;     // print a readable summary of the trace at the end

  static constexpr size_t kMaxRoomName = 32;
  static constexpr size_t kMaxNickname = 16;
  static constexpr double kMaxSeconds = 24.0 * 3600.0;

  // Fills `error` and returns false for options that cannot be run.
  bool Validate(std::string& error) const;

  static std::optional<HeadlessMode> ParseMode(const std::string& text);
  static std::optional<Team> ParseTeam(const std::string& text);
  static bool IsRegion(const std::string& code);
};

}  // namespace soccer
