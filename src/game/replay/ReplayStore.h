#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/replay/Replay.h"

namespace soccer {

// The data folder's replays/: every finished match is saved there under a
// name that sorts by when it was played, and only the newest kKeep stay, so
// the folder never grows without bound.
class ReplayStore {
 public:
  static constexpr size_t kKeep = 10;
  static constexpr const char* kFolder = "replays";
  static constexpr const char* kExtension = ".replay";

  explicit ReplayStore(std::filesystem::path dataDir) : folder_(std::move(dataDir) / kFolder) {}

  // Saves the match and drops the oldest past kKeep; returns the new file.
  // Throws ReplayError when it cannot be written.
  std::filesystem::path Save(const Replay& replay) const;
  // The saved replays, oldest first.
  std::vector<std::filesystem::path> List() const;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace soccer
