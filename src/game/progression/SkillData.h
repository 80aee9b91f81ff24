#pragma once

#include <string>

#include "game/progression/SkillFlags.h"

namespace soccer {

// One equippable skill: what the skill component reads for a slot (which
// skill, its cooldown in seconds, the text on its button). A slot with
// skill None is empty.
struct SkillData {
  SkillFlags skill = SkillFlags::None;
  float cooldown = 0.0f;
  std::string displayName;
};

}  // namespace soccer
