#include "game/headless/HeadlessOptions.h"

#include <cmath>

#include "engine/core/Utf8.h"

namespace soccer {

std::optional<HeadlessMode> HeadlessOptions::ParseMode(const std::string& text) {
  if (text == "single") return HeadlessMode::Single;
  if (text == "quick") return HeadlessMode::Quick;
  if (text == "public") return HeadlessMode::Public;
  if (text == "private") return HeadlessMode::Private;
  return std::nullopt;
}

std::optional<Team> HeadlessOptions::ParseTeam(const std::string& text) {
  if (text == "blue") return Team::Blue;
  if (text == "red") return Team::Red;
  return std::nullopt;
}

bool HeadlessOptions::IsRegion(const std::string& code) {
  return code == "asia" || code == "us" || code == "eu" || code == "sa";
}

bool HeadlessOptions::Validate(std::string& error) const {
  const bool named = mode == HeadlessMode::Public || mode == HeadlessMode::Private;
  if (named && room.empty()) {
    error = "--room is needed for a public or private room";
    return false;
  }
  if (!named && !room.empty()) {
    error = "--room only goes with --mode public or private";
    return false;
  }
  if (!Utf8::IsValid(room) || Utf8::Length(room) > kMaxRoomName) {
    error = "--room must be UTF-8 text of at most 32 characters";
    return false;
  }
  if (!Utf8::IsValid(name) || Utf8::Length(name) > kMaxNickname) {
    error = "--name must be UTF-8 text of at most 16 characters";
    return false;
  }
  if (!region.empty() && !IsRegion(region)) {
    error = "--region must be asia, us, eu or sa";
    return false;
  }
  if (mode == HeadlessMode::Single && !server.empty()) {
    error = "--server has no use in a single-player run";
    return false;
  }
  if (mode == HeadlessMode::Single && team != Team::None) {
    error = "--team has no use in a single-player run (the footballer joins Blue by itself)";
    return false;
  }
  if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > kMaxSeconds) {
    error = "--seconds must be above 0 and at most a day";
    return false;
  }
  return true;
}

}  // namespace soccer
