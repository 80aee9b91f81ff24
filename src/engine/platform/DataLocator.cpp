#include "engine/platform/DataLocator.h"

#include <system_error>

namespace soccer {

namespace {
// Every shipped data folder has this file; a folder without it is not one.
constexpr const char* kMarker = "arena.json";
}  // namespace

std::filesystem::path DataLocator::ForProgram(const std::filesystem::path& program) {
  const std::filesystem::path dir = program.parent_path();
  const std::filesystem::path candidates[] = {dir / "data", dir.parent_path() / "share" / "soccer" / "data"};
  for (const std::filesystem::path& c : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c / kMarker, ec)) return c;
  }
  return candidates[0];
}

std::filesystem::path DataLocator::ForThisProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return "data";
  return ForProgram(self);
}

}  // namespace soccer
