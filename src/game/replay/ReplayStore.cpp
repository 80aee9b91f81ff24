#include "game/replay/ReplayStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "game/replay/ReplayError.h"
#include "game/replay/ReplayFile.h"

namespace soccer {

std::vector<std::filesystem::path> ReplayStore::List() const {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == kExtension) found.push_back(it->path());
  std::sort(found.begin(), found.end());
  return found;
}

std::filesystem::path ReplayStore::Save(const Replay& replay) const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) throw ReplayError(folder_.string() + ": cannot make the replay folder (" + ec.message() + ")");
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "match-%Y%m%d-%H%M%S", &utc);
  // Two matches in one second (tests, quick leaves) get the next counter; every
  // name has one and comes after every saved name, so the names sort in the
  // order the matches were played even after the oldest were dropped.
  const std::vector<std::filesystem::path> before = List();
  std::filesystem::path path;
  for (int n = 0; n < 1000; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%03d", n);
    path = folder_ / (std::string(stamp) + suffix + kExtension);
    if (before.empty() || before.back() < path) break;
  }
  ReplayFile::Save(replay, path);
  std::vector<std::filesystem::path> saved = List();
  for (size_t i = 0; i + kKeep < saved.size(); ++i) std::filesystem::remove(saved[i], ec);
  return path;
}

}  // namespace soccer
