/*
 * Holds the window state the game sees, plus at most one change waiting for the client.
 */
#include "engine/platform/Screen.h"

#include <string>
#include <utility>

#include "engine/core/World.h"

namespace soccer {

Screen::Screen(World& world)
    : world_(world), resolutions_{{640, 360, 0}, {960, 540, 0}, {1280, 720, 0}, {1920, 1080, 0}} {}

bool Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || refreshRate < 0 ||
      refreshRate > 1000) {
    world_.log().Error("SetResolution: refused " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  current_ = {width, height, refreshRate};
  fullScreen_ = fullScreen;
  // Replaces a request not yet taken, so the client gets only the newest.
  pending_ = Request{current_, fullScreen};
  return true;
}

// Empties pending_ while reading it, so each request is handed out once.
std::optional<Screen::Request> Screen::TakePendingRequest() { return std::exchange(pending_, std::nullopt); }

void Screen::SetWindowSize(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  // The refresh rate and pending_ stay as they are: a size report is not a request and must not
  // cancel one.
  current_.width = width;
  current_.height = height;
  fullScreen_ = fullScreen;
}

}  // namespace soccer
