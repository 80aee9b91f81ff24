#include "game/arena/ArenaScenes.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/core/World.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/TemplateRegistry.h"
#include "game/arena/ArenaData.h"
#include "game/arena/BallBuilder.h"
#include "game/arena/BotTemplate.h"
#include "game/arena/ShippedDataCheck.h"
#include "game/arena/StadiumBuilder.h"
#include "engine/ui/Canvas.h"
#include "game/input/HudLayoutBuilder.h"
#include "game/ball/Ball.h"
#include "game/bots/SpawnBots.h"
#include "game/match/GKBox.h"
#include "game/match/GameManager.h"
#include "game/match/MatchHud.h"
#include "game/menus/GameMenuScreen.h"
#include "game/menus/MainMenuScreen.h"
#include "game/menus/SessionFacts.h"
#include "game/menus/UIGameMenu.h"
#include "game/audio/AudioData.h"
#include "game/audio/MatchAudio.h"
#include "game/progression/screens/PreviewStage.h"
#include "game/progression/screens/ProgressionScreens.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "physics/LayerMask.h"

namespace soccer {

namespace {

GKBox& GoalBox(World& world, const char* name, uint32_t sceneId, GameManager& gm, GameObject* inside, bool isBlue) {
  GameObject& go = world.CreateObject(name);
  NetworkObject& no = go.AddComponent<NetworkObject>();
  no.sceneId = sceneId;
  no.allowStateAuthorityOverride = true;  // the keeper's peer and the match authority claim it
  GKBox& box = go.AddComponent<GKBox>();
  box.gameManager = &gm;
  box.inGoal = inside;
  box.isBlue = isBlue;
  return box;
}

}  // namespace

std::shared_ptr<const ArenaData> ArenaScenes::Register(World& world, Options options) {
  ShippedDataCheck::Run(world);
  auto arena = std::make_shared<const ArenaData>(ArenaData::Load(world));
  Register(world, arena, std::move(options));
  return arena;
}

void ArenaScenes::Register(World& world, std::shared_ptr<const ArenaData> arena, Options options) {
  std::shared_ptr<const BotData> bots =
      options.bots ? options.bots : std::make_shared<const BotData>(BotData::Load(world));
  std::shared_ptr<const PlayerTuning> tuning =
      options.tuning ? options.tuning : std::make_shared<const PlayerTuning>(PlayerTuning::Load(world));
  // Sound data is read once here, not at each scene load or spawn.
  auto audio = std::make_shared<const AudioData>(AudioData::Load(world));
  SceneRegistry& scenes = world.scenes();
  for (const ArenaScene& scene : arena->scenes) {
    if (scene.index == kMainMenu) {
      scenes.Register(scene.index, scene.name, [arena](World& w) { MainMenuScreen::Build(w, arena.get()); });
    } else {
      const int playersToStart = scene.playersToStart;
      scenes.Register(scene.index, scene.name,
                      [arena, playersToStart, bots, audio](World& w) {
                        BuildArena(w, *arena, playersToStart, *bots, audio.get());
                      });
    }
  }
  TemplateRegistry& templates = world.templates();
  templates.Register("Player", [arena, audio, tuning, add = options.addPlayer](World& w) -> GameObject& {
    return FootballerTemplate::Build(w, *arena, add, audio.get(), tuning.get());
  });
  templates.Register("Bot", [arena, bots, audio, tuning](World& w) -> GameObject& {
    return BotTemplate::Build(w, *arena, *bots, audio.get(), tuning.get());
  });
  templates.Register("SessionRunner", [](World& w) -> GameObject& {
    GameObject& go = w.CreateObject("SessionRunner");
    go.AddComponent<NetworkRunner>();
    go.AddComponent<SessionFacts>();
    return go;
  });
}

void ArenaScenes::BuildArena(World& world, const ArenaData& a, int playersToStart, const BotData& bots,
                             const AudioData* audio) {
  const StadiumBuilder::Built stadium = StadiumBuilder::Build(world, a);
  // The match is heard from the main camera, which follows the local
  // footballer: 3D sources fade and pan from where the player looks.
  if (Camera* main = Camera::Main(world))
    if (!main->GetComponent<AudioListener>()) main->gameObject().AddComponent<AudioListener>();

  GameObject& gmObject = world.CreateObject("GameManager");
  gmObject.SetActive(false);  // its table is built when it wakes, from what is set here
  NetworkObject& gmNet = gmObject.AddComponent<NetworkObject>();
  gmNet.sceneId = kGameManagerSceneId;
  gmNet.isMasterClientObject = true;
  gmNet.allowStateAuthorityOverride = false;
  GameManager& gm = gmObject.AddComponent<GameManager>();
  gm.startingSpawn = stadium.startingSpawn;
  gm.SpawnRadius = a.spawnRadius;
  gm.playerCheckLayer = LayerMask::Layer(a.footballerLayer);
  gm.ballLayer = LayerMask::Layer(a.ballLayer);
  gm.ballPredictLayer = LayerMask::Layer(a.ballReachLayer);
  gm.groundLayer = LayerMask::Layer(a.groundLayer);
  gm.animationNames = a.animationNames;
  gm.playersToStart = playersToStart;
  gm.team1Spawns = stadium.blueKickOff;
  gm.team2Spawns = stadium.redKickOff;
  gm.team1BlueBallSpawn = stadium.blueBallSpot;
  gm.team2RedBallSpawn = stadium.redBallSpot;
  gm.redBox = stadium.redKeeperArea;
  gm.blueBox = stadium.blueKeeperArea;
  gm.inGoalRed = stadium.redGoalInside;
  gm.inGoalBlue = stadium.blueGoalInside;
  gm.GameEndSpawns = a.endPoints;
  gm.GameEndCamPos = stadium.endCamera;

  GameObject& hud = MatchHud::Build(world, gm);
  // The touch controls and their layout editor; the controls show with the HUD.
  const HudLayoutParts touch = HudLayoutBuilder::Build(world);
  touch.matchHud.transform().SetParent(&hud.transform(), false);
  GameMenuScreen::Settings settings;
  settings.maxPlayerCount = a.maxPlayerCount;
  settings.version = a.version;
  settings.videoChannelURL = a.videoChannelURL;
  settings.communityChatURL = a.communityChatURL;
  // An arena that waits for several players sends single player to its own.
  if (playersToStart > 1) settings.singlePlayerScene = kSinglePlayerArena;
  const GameMenuScreen::Built menu = GameMenuScreen::Build(world, hud, settings);
  // Coins, looks, loadout, options, the unlock prompt and the adverts; the
  // customization manager must be there before the match controller wakes
  // (its celebrations join the animation table).
  const ProgressionScreens::Built progression = ProgressionScreens::Build(world, menu.root->transform());
  GameMenuScreen::AddScreenButtons(menu, progression.customization.root, progression.options.root,
                                   progression.redeem.root);
  GameMenuScreen::AddLayoutEditorButton(menu, touch.editorScreen);
  GameMenuScreen::AddPauseMenu(menu, progression.options.root);
  // The preview footballer is on the pitch only while its screen shows, with the camera on it.
  progression.customization.preview->SetActive(progression.customization.root->ActiveInHierarchy());
  PreviewStage& stage = progression.customization.root->AddComponent<PreviewStage>();
  stage.holder = stadium.cameraHolder->Id();
  stage.preview = progression.customization.preview->Id();
  if (audio)
    MatchAudio::Build(world, *audio);
  else
    MatchAudio::Build(world, AudioData::Load(world));
  gm.menu = menu.menu;
  gm.menu->settings = &touch.settings;
  gmObject.SetActive(true);

  gm.GKRedScript = &GoalBox(world, "GKBoxRed", kRedGoalBoxSceneId, gm, stadium.redGoalInside, false);
  gm.GKBlueScript = &GoalBox(world, "GKBoxBlue", kBlueGoalBoxSceneId, gm, stadium.blueGoalInside, true);
  gm.currentBall = &BallBuilder::Build(world, a);

  // The bot spawner fills both teams in a single-player session; it does nothing online.
  GameObject& spawner = world.CreateObject("SpawnBots");
  spawner.transform().SetPosition(bots.spawnerPosition);
  spawner.AddComponent<NetworkObject>().sceneId = kBotSpawnerSceneId;
  SpawnBots& spawnBots = spawner.AddComponent<SpawnBots>();
  spawnBots.gameManager = &gm;
  spawnBots.allyNumberDropDown = menu.allyNumberDropDown;
  spawnBots.enemyNumberDropDown = menu.enemyNumberDropDown;
  spawnBots.botLevelDropDown = menu.botLevelDropDown;
  spawnBots.levels = bots.levels;
}

}  // namespace soccer
