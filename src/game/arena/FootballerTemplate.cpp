/*
 * Assembles one footballer as a tree of objects under a root that stays inactive until the last
 * step. Build puts the control components on the root and points them at one another, then hangs
 * the model, camera rig, kick points and labels below it, storing the addresses Player and
 * SkillPlayer use. BuildBody also works alone: it needs only a model object and a PlayerLooks, and
 * fills both from the rig in the World's AnimationLibrary.
 */
#include "game/arena/FootballerTemplate.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationRig.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/arena/ArenaData.h"
#include "game/audio/AnimEvents.h"
#include "game/audio/AudioData.h"
#include "game/audio/NameTag.h"
#include "game/input/PlayerInput.h"
#include "game/player/Player.h"
#include "game/player/PlayerPresentation.h"
#include "game/player/PlayerLooks.h"
#include "game/skills/SkillPlayer.h"
#include "net/NetworkObject.h"
#include "net/sync/CharacterControllerSync.h"
#include "physics/CharacterController.h"

namespace soccer {

namespace {

GameObject& Child(World& world, GameObject& parent, const char* name, const Vector3& local) {
  GameObject& go = world.CreateObject(name, &parent.transform());
  go.transform().SetLocalPosition(local);
  return go;
}

}  // namespace

// The body: one object per bone of the rig, each bone's box drawn in its
// material slot, so Customize can colour the skin and the kit.
void FootballerTemplate::BuildBody(World& world, GameObject& model, PlayerLooks& looks) {
  // The shared pointer keeps the rig alive while the loop reads its bones. With no rig the model
  // stays empty: no boxes and no Animator.
  std::shared_ptr<const AnimationRig> rig = world.Service<AnimationLibrary>().Rig("Footballer");
  if (!rig) return;
  // The objects must come back in the order of rig->bones, as the loop pairs the two lists by
  // index.
  const std::vector<GameObject*> bones = rig->Build(world, model.transform());
  for (size_t i = 0; i < bones.size(); ++i) {
    const AnimationRig::Bone& bone = rig->bones[i];
    if (!bone.hasBox) continue;
    // The box is a child of the bone, not the bone itself, so the scale that gives it its size
    // does not stretch the bones further down.
    GameObject& box = world.CreateObject(bone.name + "Box", &bones[i]->transform());
    box.transform().SetLocalPosition(bone.boxCenter);
    box.transform().SetLocalScale(bone.boxSize);
    MeshRenderer& r = box.AddComponent<MeshRenderer>(PrimitiveType::Box, Material(Color::White()));
    // PlayerLooks keeps pointers to the renderers for later recolouring. The lists are appended
    // to, so one used for a second body would hold both.
    if (bone.material == "skin") looks.skin.push_back(&r);
    if (bone.material == "kit") looks.kit.push_back(&r);
    if (bone.material == "darkKit") looks.darkKit.push_back(&r);
    if (bone.material == "boots") r.material.color = Color(0.1f, 0.1f, 0.1f, 1.0f);
  }
  if (auto controller = world.Service<AnimationLibrary>().Controller("Footballer"))
    model.AddComponent<Animator>(std::move(controller));
}

GameObject& FootballerTemplate::Build(World& world, const ArenaData& a, const AddPlayer& addPlayer,
                                      const AudioData* audio, const PlayerTuning* tuning) {
  GameObject& root = world.CreateObject("Player");
  root.SetActive(false);  // every reference is in place before anything wakes
  root.layer = a.footballerLayer;
  root.AddComponent<NetworkObject>();
  // The centre is half the height up, which puts the capsule's foot at the root's origin: at
  // height 1.8 the centre is 0.9 and the capsule spans 0 to 1.8. The mask set next leaves out
  // other footballers as well as the ball.
  CharacterController& cc = root.AddComponent<CharacterController>(
      a.footballerRadius, a.footballerHeight, Vector3(0.0f, a.footballerHeight * 0.5f, 0.0f));
  // The ball never stops a footballer: it bounces off the capsule instead.
  cc.collisionMask = ~(LayerMask::Layer(a.ballLayer) | LayerMask::Layer(a.ballReachLayer) |
                       LayerMask::Layer(a.footballerLayer));
  root.AddComponent<CharacterControllerSync>();  // other peers see it run
  Player& p = addPlayer ? addPlayer(root) : root.AddComponent<Player>();
  PlayerInput& input = root.AddComponent<PlayerInput>();
  SkillPlayer& skill = root.AddComponent<SkillPlayer>();
  PlayerLooks& looks = root.AddComponent<PlayerLooks>();
  input.p = &p;
  skill.player = &p;
  p.moveController = &cc;
  p.playerInput = &input;
  p.skill = &skill;
  if (tuning) p.tuning = *tuning;

  GameObject& model = Child(world, root, "Model", Vector3::Zero());
  BuildBody(world, model, looks);
  // BuildBody returns nothing, so the Animator is looked up here; it was added only if both the
  // rig and the controller were found.
  p.anim = model.GetComponent<Animator>();
  p.playerGFX = &model;
  if (audio) {
    AnimEvents& events = model.AddComponent<AnimEvents>();
    events.audio = &model.AddComponent<AudioSource>();
    events.Configure(*audio, world.Service<AudioClipBank>());
  }

  GameObject& pivot = Child(world, root, "CameraPivot", a.cameraPivot);
  p.CameraPivot = &pivot.transform();
  // The handle hangs from the pivot while its data is measured from the root, hence the
  // subtraction: pivot height 1.5 and handle height 2 give a local height of 0.5. SkillCamera
  // below works the same way.
  p.CameraHandle = &Child(world, pivot, "CameraHandle", a.cameraHandle - a.cameraPivot).transform();
  Child(world, pivot, "SkillCamera", a.skillCamera - a.cameraPivot);
  p.ClientPrediction = &Child(world, root, "ClientPrediction", Vector3::Zero()).transform();
  p.MultiplierPrediction = a.predictionLead;

  p.kickPos = &Child(world, root, "KickPos", a.kickPoint);
  p.passPos = &Child(world, root, "PassPos", a.passPoint);
  p.headerPos = &Child(world, root, "HeaderPos", a.headerPoint);
  p.dribblePos = &Child(world, root, "DribblePos", a.dribblePoint);
  p.flickPos = &Child(world, root, "FlickPos", a.flickPoint);
  p.ballRefPos = &Child(world, root, "BallRefPos", a.ballRefPoint);
  p.foot = &Child(world, root, "Foot", a.footPoint).transform();

  GameObject& aim = Child(world, root, "AimingBox", a.aimingBox.center);
  aim.transform().SetLocalScale(a.aimingBox.size);
  skill.detectPlayerBox = &aim;

  GameObject& tag = Child(world, root, "NameTag", a.nameTag);
  p.NameTag = &tag.AddComponent<TextLabel>();
  tag.AddComponent<NameTag>();  // turned to the viewer and grown with distance
  GameObject& mvp = Child(world, root, "MVPText", a.nameTag + Vector3(0.0f, 0.5f, 0.0f));
  p.MVPTEXT = &mvp.AddComponent<TextLabel>();
  p.MVPTEXT->stacksUp = true;  // "MVP" adds a line to the score board, upwards
  // Hidden by its own switch, so activating the root below does not show it.
  mvp.SetActive(false);
  p.ImpactFrameCanvas = &Child(world, root, "ImpactFrameCanvas", Vector3::Zero());
  p.DirectionIndicator = &Child(world, root, "DirectionIndicator", Vector3(0.0f, 0.05f, 0.0f));
  p.BallIndicator = &Child(world, root, "BallIndicator", Vector3(0.0f, 0.05f, 0.0f));

  PlayerPresentation::Attach(world, root);
  // Must come after all the wiring: components waking earlier could find pointers such as p.anim
  // or p.kickPos still null.
  root.SetActive(true);
  return root;
}

}  // namespace soccer
