/*
 * Keeps a list of quality levels and the index of the chosen one, which stays inside the list
 * whenever the list is not empty.
 */
#include "engine/platform/QualitySettings.h"

#include "engine/core/World.h"

namespace soccer {

QualitySettings::QualitySettings(World& world)
    : world_(world), levels_{{"Shadows", true}, {"No shadows", false}} {}

bool QualitySettings::SetQualityLevel(int index) {
  if (index < 0 || index >= static_cast<int>(levels_.size())) {
    world_.log().Error("SetQualityLevel: no quality level " + std::to_string(index));
    return false;
  }
  level_ = index;
  return true;
}

std::vector<std::string> QualitySettings::Names() const {
  std::vector<std::string> names;
  names.reserve(levels_.size());
  for (const Level& l : levels_) names.push_back(l.name);
  return names;
}

void QualitySettings::SetLevels(std::vector<Level> levels) {
  levels_ = std::move(levels);
  const int last = static_cast<int>(levels_.size()) - 1;
  // With level_ at 3 and two new levels, last is 1 and level_ becomes 1; an empty list resets it
  // to 0.
  level_ = last < 0 ? 0 : (level_ > last ? last : level_);
}

}  // namespace soccer
