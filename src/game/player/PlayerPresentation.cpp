/*
 * Dresses a footballer and drives its look each frame. Attach adds this component, the chat and
 * the camera, then builds inactive hair and glasses objects under the head bone and stores them in
 * the Player's lists. Update later picks from those lists by the Player's indices, colours the
 * hair and passes the velocity to the animator. The music functions are static and separate from
 * this: MusicIntensityUpdate gathers the ball's last holder and position, and MusicIntensityTarget
 * turns them into an intensity.
 */
#include "game/player/PlayerPresentation.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/AdaptiveMusicManager.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerCamera.h"
#include "game/player/QuickChat.h"
#include "game/progression/CosmeticsData.h"
#include "physics/CharacterController.h"

namespace soccer {

namespace {

// Depth-first: a child is tested before its own subtree, and that subtree before the next sibling,
// so the first match in this order wins when names repeat. `under` itself is not tested; no match
// gives null.
Transform* FindDeep(Transform& under, std::string_view name) {
  for (Transform* child : under.Children()) {
    if (child->gameObject().Name() == name) return child;
    if (Transform* found = FindDeep(*child, name)) return found;
  }
  return nullptr;
}

// The dark grey is only a starting colour for hair: Update writes the chosen gradient into this
// renderer's material. Glasses keep it.
GameObject& HeadPart(World& world, Transform& head, const std::string& name, const CosmeticsData::HeadPart& part,
                     MaterialShader shader) {
  GameObject& go = world.CreateObject(name, &head);
  go.transform().SetLocalPosition(part.position);
  go.transform().SetLocalScale(part.scale);
  go.AddComponent<MeshRenderer>(part.primitive, Material(Color(0.1f, 0.1f, 0.1f, 1.0f), shader));
  go.SetActive(false);  // shown when chosen
  return go;
}

}  // namespace

// `self` only filters out listeners on neither team. With Blue the last holder, x = -20 gives 1, x
// = 0 gives 0.5 and x = 15 gives 0, since the bounds are strict; Red mirrors this.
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
  // With no ball, or one nobody has held yet, `last` is null and the intensity drops to 0.
  const Player* last = ball ? ball->lastPossesedByClientSide() : nullptr;
  const float x = ball ? ball->transform().Position().x : 0.0f;
  music->SetIntensity(last ? MusicIntensityTarget(player.TeamID, Player::TeamOf(last), x) : 0.0f);
}

void PlayerPresentation::Attach(World& world, GameObject& footballer) {
  footballer.AddComponent<PlayerPresentation>();
  QuickChat::Attach(world, footballer);
  PlayerCamera& camera = footballer.AddComponent<PlayerCamera>();
  // The skill view follows the rig's "SkillCam" bone, which every skill's
  // clip flies around the footballer; a template without it keeps the fixed
  // point beside the camera pivot.
  camera.skillCamera = FindDeep(footballer.transform(), PlayerCamera::kSkillCameraBone);
  if (!camera.skillCamera) camera.skillCamera = footballer.transform().Find("CameraPivot/SkillCamera");
  camera.skillFieldOfView = PlayerCamera::kSkillFieldOfView;

  // The Player must already be on the footballer. Without it or a "Head" bone, the chat and camera
  // still stand but the hair and glasses lists stay empty, which Update's range checks accept.
  Player* player = footballer.GetComponent<Player>();
  // The camera, and with it the direction of play, follows that bone even
  // where nothing is drawn.
  if (player && player->anim && camera.skillCamera) player->anim->KeepPosed(*camera.skillCamera);
  Transform* head = FindDeep(footballer.transform(), "Head");
  if (!player || !head) return;
  const CosmeticsData looks = CosmeticsData::Load(world);
  // Pushed in data order, so hairIndex 2 selects "Hair2"; the glasses follow the same rule.
  for (size_t i = 0; i < looks.hairstyles.size(); ++i)
    player->hairs.push_back(&HeadPart(world, *head, "Hair" + std::to_string(i), looks.hairstyles[i].mesh,
                                      MaterialShader::Gradient));
  for (size_t i = 0; i < looks.glasses.size(); ++i)
    player->glasses.push_back(
        &HeadPart(world, *head, "Glasses" + std::to_string(i), looks.glasses[i].mesh, MaterialShader::Lit));
}

void PlayerPresentation::Update() {
  Player* p = gameObject().GetComponent<Player>();
  if (!p || !p->IsSpawned()) return;
  // The chosen hair and glasses; an index from the network that names no
  // object shows nothing.
  const int hair = p->hairIndex;
  // Acts only while the chosen object is inactive, so the renderer is looked up on activation and
  // not every frame.
  if (hair >= 0 && static_cast<size_t>(hair) < p->hairs.size() && p->hairs[hair] && !p->hairs[hair]->ActiveSelf()) {
    p->hairs[hair]->SetActive(true);
    hairRend = p->hairs[hair]->GetComponent<MeshRenderer>();
  }
  const int glasses = p->glassesIndex;
  if (glasses != -1 && glasses >= 0 && static_cast<size_t>(glasses) < p->glasses.size() && p->glasses[glasses] &&
      !p->glasses[glasses]->ActiveSelf())
    p->glasses[glasses]->SetActive(true);
  // Waits until a hairstyle has been shown, then copies the colours once; colorChanged must be
  // cleared for a later colour to be picked up. The blend spans 0.1: a hairGradient of 0.6 runs
  // from 0.5 to 0.6.
  if (!colorChanged && hairRend) {
    colorChanged = true;
    Material& m = hairRend->material;
    m.SetColor(Material::kTopColor, p->hairColor);
    m.SetColor(Material::kBottomColor, p->hairColor2);
    m.SetFloat(Material::kMinY, p->hairGradient - 0.1f);
    m.SetFloat(Material::kMaxY, p->hairGradient);
  }

  const float dt = world().time().frameDeltaTime;
  const Vector3 v = p->moveController ? p->moveController->RealVelocity() : Vector3::Zero();
  RenderedVel = v;
  if (Animator* anim = p->anim) {
    const Vector3 local = p->transform().InverseTransformDirection(v);
    anim->SetFloat("Speed", v.Magnitude(), kParameterDamping, dt);
    const GameManager* gm = p->gameManager;
    // A keeper holding the ball drops out of the keeper pose and moves like a field player.
    const bool keeper = gm && (gm->curGKBLUE() == p || gm->curGKRED() == p) && !p->HasBall();
    if (p->IsGameEndCam) {
      anim->SetBool("IsGK", false);
      anim->SetFloat("GKX", 0.0f, kParameterDamping, dt);
      anim->SetFloat("GKY", 0.0f, kParameterDamping, dt);
    } else {
      anim->SetBool("IsGK", keeper);
      // Velocity in the footballer's own axes, scaled so that a speed of 5 gives 1: moving
      // sideways at 2.5 eases GKX toward 0.5.
      anim->SetFloat("GKX", local.x / 5.0f, kParameterDamping, dt);
      anim->SetFloat("GKY", local.z / 5.0f, kParameterDamping, dt);
    }
  }
  if (p->grassSparksFX && p->foot) {
    p->grassSparksFX->transform().SetPosition(p->foot->Position());
    p->grassSparksFX->emissionEnabled = false;
  }
}

}  // namespace soccer
