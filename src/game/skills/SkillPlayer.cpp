#include "game/skills/SkillPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "net/NetworkObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"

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

namespace {

// The footballer behind a collider: the network object on it or above it, then its footballer.
Player* FootballerOf(Collider* c, NetworkObject** object = nullptr) {
  NetworkObject* o = c->gameObject().GetComponentInParent<NetworkObject>();
  if (object) *object = o;
  return o ? o->GetComponent<Player>() : nullptr;
}

}  // namespace

Player* SkillPlayer::DetectPlayerFunc() {
  if (!player || !player->gameManager || !detectPlayerBox) return nullptr;
  GameManager& gm = *player->gameManager;
  const Transform& box = detectPlayerBox->transform();
  Player* best = nullptr;
  float bestDistance = 0.0f;
  // Only the distance rule keeps the footballer itself out: it stands at distance zero.
  for (Collider* c : world().Service<PhysicsWorld>().OverlapBox(box.Position(), box.LossyScale() * 0.5f,
                                                                box.Rotation(), gm.playerCheckLayer)) {
    Player* other = FootballerOf(c);
    if (!other || !other->IsSpawned() || other->TeamID.Get() != player->TeamID.Get()) continue;
    const float d = Vector3::Distance(transform().Position(), other->transform().Position());
    if (d > bestDistance) {
      best = other;
      bestDistance = d;
    }
  }
  if (!best) gm.Notification("Aim at teammate to use", 1.0f, player);
  return best;
}

Player* SkillPlayer::DetectTeammateSphere(float range) {
  if (!player || !player->gameManager) return nullptr;
  GameManager& gm = *player->gameManager;
  for (Collider* c :
       world().Service<PhysicsWorld>().OverlapSphere(transform().Position(), range, gm.playerCheckLayer)) {
    NetworkObject* object = nullptr;
    Player* other = FootballerOf(c, &object);
    if (!object || object == player->Object() || !other || !other->IsSpawned()) continue;
    if (other->TeamID.Get() == player->TeamID.Get()) return other;
  }
  gm.Notification("Teammate nearby needed", 1.0f, player);
  return nullptr;
}

}  // namespace soccer
