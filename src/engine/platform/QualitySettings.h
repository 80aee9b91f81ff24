#pragma once

#include <string>
#include <vector>

namespace soccer {

class World;

// Named quality levels the player picks from. A level is just a name and the
// switches the renderer reads; by default level 0 draws shadows and level 1
// does not.
class QualitySettings {
 public:
  struct Level {
    std::string name;
    bool shadows = true;
  };

  explicit QualitySettings(World& world);

  int GetQualityLevel() const { return level_; }
  // An index outside the list is refused with an error in the log.
  bool SetQualityLevel(int index);
  const std::vector<Level>& Levels() const { return levels_; }
  std::vector<std::string> Names() const;
  // Replaces the levels (from settings data); the current index is clamped into the list.
  void SetLevels(std::vector<Level> levels);

  bool ShadowsEnabled() const { return levels_.empty() ? false : levels_[static_cast<size_t>(level_)].shadows; }

 private:
  World& world_;
  std::vector<Level> levels_;
  int level_ = 0;
};

}  // namespace soccer
