#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;
class Player;

// The footballer's skill component: the two equipped skills, their
// cooldowns and the skill lock. This part holds the lock and the timers
// that movement and possession read; the skills themselves (conditions,
// activation, the scripted moves) are built with the skills.
class SkillPlayer : public Component {
 public:
  Player* player = nullptr;             // the owning footballer
  GameObject* detectPlayerBox = nullptr;  // the aiming box ahead of the footballer
  bool NoCD = false;

  float cooldownTimer = 0.0f;
  float cooldownTimer2 = 0.0f;
  // The skill lock: while not below zero the footballer counts as busy with a skill.
  float skillCooldownAction = 0.0f;
  float cannotTrapBallAnim = 0.0f;
  bool elasticoShootPressed = false;
  Vector3 camIniDir, camRightDir, camUpDir;

  // Each simulation tick, from the footballer's tick.
  void SkillUpdate();
  // A skill button was pressed (slot 0 or 1). Activation comes with the skills.
  void UseSkill(int curskill);

  // The farthest teammate inside the aiming box, or none after telling the
  // user to aim at one.
  Player* DetectPlayerFunc();
  // The first teammate within `range` metres, or none after telling the user
  // one is needed nearby.
  Player* DetectTeammateSphere(float range);
};

}  // namespace soccer
