#include "game/skills/SkillPlayer.h"

#include "engine/core/World.h"
#include "game/player/Player.h"

namespace soccer {

void SkillPlayer::SkillUpdate() {
  if (player && player->isBot) {
    skillCooldownAction = -1.0f;  // bots never start skills, so they are never busy with one
    return;
  }
  if (NoCD) cooldownTimer = cooldownTimer2 = 0.0f;
  // The fixed physics step, not the tick's delta time; nothing is clamped.
  const float step = world().time().fixedDeltaTime;
  skillCooldownAction -= step;
  cooldownTimer -= step;
  cooldownTimer2 -= step;
  cannotTrapBallAnim -= step;
}

void SkillPlayer::UseSkill(int /*curskill*/) {
  // The skill's conditions and its scripted move come with the skills.
}

}  // namespace soccer
