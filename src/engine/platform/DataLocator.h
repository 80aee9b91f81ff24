#pragma once

#include <filesystem>

namespace soccer {

// Finds the shipped data/ folder from where the running program is, so an
// installed game and a build tree both work without a path compiled in:
// beside the program (a build tree links data/ there), then the installed
// place, <prefix>/share/soccer/data for <prefix>/bin/soccer.
class DataLocator {
 public:
  // The first candidate for `program` that holds the data, else the first
  // candidate (so an error names the place looked in first).
  static std::filesystem::path ForProgram(const std::filesystem::path& program);
  // For the running program (/proc/self/exe); "data" when that cannot be read.
  static std::filesystem::path ForThisProgram();
};

}  // namespace soccer
