#include "game/player/PlayerPresentation.h"

#include "engine/core/World.h"
#include "game/audio/AdaptiveMusicManager.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerCamera.h"
#include "game/player/QuickChat.h"
#include "engine/core/GameObject.h"

namespace soccer {

float PlayerPresentation::MusicIntensityTarget(Team self, Team lastHolder, float x) {
  if (self != Team::Blue && self != Team::Red) return 0.0f;
  if (lastHolder == Team::Blue) return x < -kIntenseX ? 1.0f : (x < kIntenseX ? 0.5f : 0.0f);
  if (lastHolder == Team::Red) return x > kIntenseX ? 1.0f : (x > -kIntenseX ? 0.5f : 0.0f);
  return 0.0f;
}

void PlayerPresentation::MusicIntensityUpdate(Player& player) {
  GameManager* gm = player.gameManager;
  if (!gm || !gm->GameStarted) return;
  AdaptiveMusicManager* music = player.world().FindObjectOfType<AdaptiveMusicManager>();
  if (!music) return;
  const Ball* ball = gm->currentBall;
  const Player* last = ball ? ball->lastPossesedByClientSide : nullptr;
  const float x = ball ? ball->transform().Position().x : 0.0f;
  music->SetIntensity(last ? MusicIntensityTarget(player.TeamID, last->TeamID, x) : 0.0f);
}

void PlayerPresentation::Attach(World& world, GameObject& footballer) {
  QuickChat::Attach(world, footballer);
  PlayerCamera& camera = footballer.AddComponent<PlayerCamera>();
  camera.skillCamera = footballer.transform().Find("CameraPivot/SkillCamera");
}

}  // namespace soccer
