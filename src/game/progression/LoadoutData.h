#pragma once

#include <string>
#include <vector>

#include "game/progression/AbilityFlags.h"
#include "game/progression/SkillData.h"
#include "game/progression/UnlockOffer.h"

namespace soccer {

class DataFile;
class World;

// What the loadout offers, data/skills.json and data/abilities.json: every
// skill with its cooldown and button name, every ability with its label, in
// menu order, and how many of each may be equipped. Every member of the two
// flag sets appears exactly once. A fault throws DataError naming the file and key.
struct LoadoutData {
  struct Skill {
    SkillData data;
    UnlockOffer unlock;
  };
  struct Ability {
    AbilityFlags ability = AbilityFlags::None;
    std::string label;
    std::string description;
    UnlockOffer unlock;
  };

  int maxSkillSelections = 2;
  std::vector<Skill> skills;
  int maxAbilitySelections = 3;
  std::vector<Ability> abilities;

  static LoadoutData Load(World& world);
  static LoadoutData Parse(const DataFile& skills, const DataFile& abilities);
};

}  // namespace soccer
