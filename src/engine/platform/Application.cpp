/*
 * Records what the game asks of its host program and works out where saved data belongs. OpenURL
 * appends accepted addresses to openedURLs_, and TakePendingURLs copies those from pendingFrom_
 * onward, then moves that index to the end. The index must never pass the end of the list, so
 * trimming the list shifts it as well.
 */
#include "engine/platform/Application.h"

#include <cstdlib>

#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/platform/DataLocator.h"

namespace soccer {

Application::Application(World& world) : world_(world), assetsDirectory_(DataLocator::ForThisProgram()) {}

std::filesystem::path Application::UserDataDirectory(std::string_view game, const char* xdgDataHome,
                                                     const char* home) {
  // The base directory rules say a relative XDG_DATA_HOME is to be ignored.
  if (xdgDataHome && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / game;
  // A null or relative home falls through to the empty path, so the result never depends on the
  // working directory.
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / game;
  return {};
}

std::filesystem::path Application::UserDataDirectory(std::string_view game) {
  return UserDataDirectory(game, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool Application::OpenURL(std::string_view url) {
  const bool webAddress = StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://");
  bool clean = url.size() <= kMaxURLBytes;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
  // controls.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) clean = false;  // no spaces or controls
  if (!webAddress || !clean) {
    world_.log().Warning("OpenURL: refused address \"" + std::string(url.substr(0, 200)) + "\"");
    return false;
  }
  if (openedURLs_.size() >= kMaxRecordedURLs) {
    const size_t drop = kMaxRecordedURLs / 2;
    openedURLs_.erase(openedURLs_.begin(), openedURLs_.begin() + static_cast<std::ptrdiff_t>(drop));
    // With 500 dropped, 700 becomes 200 and still marks the same address; 300 stops at 0, because
    // the unsigned subtraction would wrap.
    pendingFrom_ = pendingFrom_ > drop ? pendingFrom_ - drop : 0;
  }
  openedURLs_.emplace_back(url);
  return true;
}

std::vector<std::string> Application::TakePendingURLs() {
  std::vector<std::string> pending(openedURLs_.begin() + static_cast<std::ptrdiff_t>(pendingFrom_),
                                   openedURLs_.end());
  pendingFrom_ = openedURLs_.size();
  return pending;
}

}  // namespace soccer
