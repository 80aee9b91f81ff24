#pragma once

#include <filesystem>
#include <iosfwd>

#include <nlohmann/json_fwd.hpp>

namespace soccer {

class World;

// The player's stored profile as JSON: nickname, coins, lifetime statistics
// with the rating, owned items and the loadout, for players, operators and
// tests (`soccer --profile --data-dir D`). It reads the stores as the game
// does, so it may run while a copy of the game plays on the same saves.
class ProfileReport {
 public:
  // What the World's stores hold.
  static nlohmann::json Read(World& world);
  // Prints the profile kept in dataDir to out and gives the exit code: 0, or
  // 2 (with the reason on err) when the folder is not there.
  static int Print(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);
};

}  // namespace soccer
