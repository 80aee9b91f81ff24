/*
 * Builds the objects a replay is watched through and wires them to one ReplayViewer. Build makes
 * the stadium, then a hidden body per recorded footballer, the ball and the controls; the controls
 * call the viewer or its playback, which drive the scene from then on. The playback has to exist
 * before the timeline, whose range comes from it. Register adds the scene and also wraps the
 * online and single-player arena scenes, so that either can open the viewer once when ReplayChoice
 * asks for it.
 */
#include "game/replay/ReplayScene.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/arena/ArenaData.h"
#include "game/arena/ArenaScenes.h"
#include "game/arena/FootballerTemplate.h"
#include "game/arena/StadiumBuilder.h"
#include "game/player/PlayerLooks.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplayChoice.h"
#include "game/replay/ReplayViewer.h"

namespace soccer {

namespace {

// The kits as the match shows them; a replay carries no cosmetics data of its own.
Color KitOf(uint8_t team) {
  if (team == 1) return Color(0.85f, 0.16f, 0.16f);
  if (team == 2) return Color(0.16f, 0.36f, 0.9f);
  return Color(0.92f, 0.92f, 0.92f);
}

// Dresses a plain footballer body from the recorded table and returns the handles the viewer moves
// it by. BuildBody has to run before the colouring, because the renderer lists in looks are read
// right after it.
ReplayViewer::Body BuildFootballer(World& world, const ArenaData& arena, const Replay::Footballer& f) {
  GameObject& root = world.CreateObject("Replay " + f.name);
  PlayerLooks& looks = root.AddComponent<PlayerLooks>();
  GameObject& model = world.CreateObject("Model", &root.transform());
  FootballerTemplate::BuildBody(world, model, looks);
  for (MeshRenderer* r : looks.kit) r->material.color = KitOf(f.team);
  const Color kit = KitOf(f.team);
  // The darker parts are the kit at 55%: red's 0.85 becomes about 0.47.
  for (MeshRenderer* r : looks.darkKit) r->material.color = Color(kit.r * 0.55f, kit.g * 0.55f, kit.b * 0.55f);
  for (MeshRenderer* r : looks.skin) r->material.color = Color(0.87f, 0.7f, 0.55f);
  GameObject& tag = world.CreateObject("NameTag", &root.transform());
  tag.transform().SetLocalPosition(arena.nameTag);
  tag.AddComponent<TextLabel>().text = f.name;
  ReplayViewer::Body body;
  body.root = &root;
  body.animator = model.GetComponent<Animator>();
  if (body.animator) {
    // The recording says which pose to show; the viewer's clock moves it, not the animator's.
    body.animator->speed = 0.0f;
    // Events and root motion are off as well: jumping between recorded phases must not set off
    // animation events or shift the body, whose place comes from the recording.
    body.animator->fireEvents = false;
    body.animator->applyRootMotion = false;
  }
  root.SetActive(false);  // shown once a frame has it on the pitch
  return body;
}

Button& ControlButton(Transform& parent, const char* name, const std::string& label, float x) {
  return UiBuilder::AddButton(parent, name, label, {x, -270.0f}, {170.0f, 56.0f});
}

}  // namespace

ReplayViewer& ReplayScene::Build(World& world, const ArenaData& arena, std::shared_ptr<const Replay> replay,
                                 bool startAtFirstGoal, int backScene) {
  const StadiumBuilder::Built stadium = StadiumBuilder::Build(world, arena);
  StadiumBuilder::ApplyCollisionMatrix(world, arena);

  GameObject& holder = world.CreateObject("ReplayViewer");
  ReplayViewer& viewer = holder.AddComponent<ReplayViewer>();
  viewer.backScene = backScene;
  viewer.cameraHolder = stadium.cameraHolder ? &stadium.cameraHolder->transform() : nullptr;
  // With no replay chosen an empty one stands in, so the code below and the viewer have a
  // recording to read.
  if (!replay) replay = std::make_shared<const Replay>();
  // Bodies are added in table order because a recorded pose names its footballer by index into
  // this list.
  for (const Replay::Footballer& f : replay->footballers) viewer.bodies.push_back(BuildFootballer(world, arena, f));

  GameObject& ball = world.CreateObject("ReplayBall");
  ball.transform().SetLocalScale(Vector3::One() * (2.0f * arena.ballRadius));
  ball.AddComponent<MeshRenderer>(PrimitiveType::Sphere, Material(Color::White()));
  viewer.ball = &ball.transform();

  Canvas& canvas = UiBuilder::AddCanvas(world, "ReplayCanvas", 10);
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720});
  Transform& root = canvas.transform();
  // Labels are picked by position, so the indices used here must follow the order in
  // ReplayViewer::Texts().
  const std::vector<std::string> texts = ReplayViewer::Texts();
  Text& title = UiBuilder::AddText(root, "Title", texts[0], {0, 320}, {400, 50}, 30);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Color::White();
  viewer.clock = &UiBuilder::AddText(root, "Clock", "", {0, 278}, {900, 40}, 22);
  viewer.clock->alignment = TextAnchor::MiddleCenter;
  viewer.clock->color = Color::White();
  Text& hint = UiBuilder::AddText(root, "Hint", texts[8], {0, -340}, {1200, 30}, 16);
  hint.alignment = TextAnchor::MiddleCenter;
  hint.color = Color(1.0f, 1.0f, 1.0f, 0.8f);

  ReplayPlayback& playback = viewer.playback.emplace(replay);
  // An empty or single-frame recording has equal start and end; the extra 0.001 keeps the slider's
  // range from being zero wide.
  viewer.timeline = &UiBuilder::AddSlider(root, "Timeline", {0, -312}, {1100, 24}, playback.Start(),
                                          std::max(playback.End(), playback.Start() + 0.001f), playback.Start());
  // Dragging seeks the playback. The viewer moves the slider itself without notifying, so ordinary
  // playing does not come back through here.
  viewer.timeline->onValueChanged.AddListener(viewer, [&viewer](float t) {
    if (viewer.playback) viewer.playback->Seek(t);
  });
  ControlButton(root, "PreviousGoalButton", texts[1], -400).onClick.AddListener(viewer, [&viewer] { viewer.PreviousGoal(); });
  ControlButton(root, "SlowerButton", texts[2], -200).onClick.AddListener(viewer, [&viewer] { viewer.Slower(); });
  Button& play = ControlButton(root, "PlayButton", texts[3], 0);
  play.onClick.AddListener(viewer, [&viewer] { viewer.TogglePause(); });
  if (Transform* label = play.transform().Find("Text")) viewer.playLabel = label->gameObject().GetComponent<Text>();
  ControlButton(root, "FasterButton", texts[5], 200).onClick.AddListener(viewer, [&viewer] { viewer.Faster(); });
  ControlButton(root, "NextGoalButton", texts[6], 400).onClick.AddListener(viewer, [&viewer] { viewer.NextGoal(); });
  UiBuilder::AddButton(root, "BackButton", texts[7], {-560, 320}, {140, 50})
      .onClick.AddListener(viewer, [&viewer] { viewer.Back(); });

  if (startAtFirstGoal && !playback.GoalTimes().empty()) playback.NextGoal();
  return viewer;
}

// Has to run after the arena scenes are registered: an index that Find does not know is skipped
// and gets no wrapper.
void ReplayScene::Register(World& world, std::shared_ptr<const ArenaData> arena) {
  SceneRegistry& scenes = world.scenes();
  scenes.Register(kBuildIndex, "Replay", [arena](World& w) {
    const ReplayChoice& choice = w.Service<ReplayChoice>();
    Build(w, *arena, choice.replay, choice.startAtFirstGoal, choice.backScene);
  });
  // Leaving a match reloads its arena; after "watch the goals" that load opens the viewer.
  for (const int index : {ArenaScenes::kOnlineArena, ArenaScenes::kSinglePlayerArena}) {
    const SceneRegistry::Builder* found = scenes.Find(index);
    if (!found) continue;
    const std::string name = *scenes.Name(index);
    // The existing builder and name are copied before Register replaces the entry they came from,
    // and the builder's copy lives on in the lambda to make the ordinary arena.
    scenes.Register(index, name, [arena, arenaBuilder = *found](World& w) {
      ReplayChoice& choice = w.Service<ReplayChoice>();
      if (!choice.openOnNextArena) {
        arenaBuilder(w);
        return;
      }
      // Cleared before building, so the load after this one gives the ordinary arena again.
      choice.openOnNextArena = false;
      Build(w, *arena, choice.replay, choice.startAtFirstGoal, choice.backScene);
    });
  }
}

}  // namespace soccer
