#include "game/replay/WatchGoalsOffer.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "game/match/GameManager.h"
#include "game/menus/UIGameMenu.h"
#include "game/replay/MatchRecorder.h"
#include "game/replay/ReplayChoice.h"
#include "game/replay/ReplayScene.h"
#include "game/replay/ReplayViewer.h"

namespace soccer {

bool WatchGoalsOffer::HasGoal() const {
  if (!recorder) return false;
  const Replay& replay = recorder->Current();
  for (const Replay::Event& e : replay.events)
    if (replay.LineOf(e).find("\"ev\":\"goal\"") != std::string_view::npos) return true;
  return false;
}

void WatchGoalsOffer::LateUpdate() {
  World& w = world();
  const GameManager* gm = w.GetInstance<GameManager>();
  const bool ended = gm && gm->IsSpawned() && gm->GameEnded;
  GameObject* shown = canvas_ ? w.FindById(canvas_) : nullptr;
  if (!shown) canvas_ = 0;  // gone with the scene
  if (!ended) {
    if (shown) w.Destroy(*shown);
    canvas_ = 0;
    return;
  }
  if (shown || !HasGoal()) return;
  Canvas& canvas = UiBuilder::AddCanvas(w, "WatchGoalsCanvas", 40);
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720});
  // Low on the screen, clear of the winner's banner and the line-up's names.
  UiBuilder::AddButton(canvas.transform(), "WatchGoalsButton", ReplayViewer::Texts()[14], {0, -250}, {320, 70})
      .onClick.AddListener(*this, [this] { Watch(); });
  canvas_ = canvas.gameObject().Id();
}

void WatchGoalsOffer::Watch() {
  World& w = world();
  ReplayChoice& choice = w.Service<ReplayChoice>();
  choice.replay = std::make_shared<const Replay>(recorder->Current());
  choice.startAtFirstGoal = true;
  choice.backScene = 0;
  choice.openOnNextArena = true;
  // Leaving as the menu does lets the session end cleanly (and the match be
  // kept); the reload the menu then asks for opens the viewer instead.
  if (UIGameMenu* menu = w.FindObjectOfType<UIGameMenu>(); menu && menu->HasRunner())
    menu->DisconnectClicked();
  else
    w.LoadScene(ReplayScene::kBuildIndex);
}

}  // namespace soccer
