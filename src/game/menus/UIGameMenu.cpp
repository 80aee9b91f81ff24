#include "game/menus/UIGameMenu.h"

#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/TemplateRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/input/Settings.h"
#include "game/match/GameManager.h"
#include "game/menus/AdManager.h"
#include "game/menus/MenuNotice.h"
#include "game/menus/NicknameNumbers.h"
#include "game/menus/PendingStart.h"
#include "game/menus/SessionFacts.h"
#include "game/progression/CurrencyManager.h"
#include "game/trace/Trace.h"
#include "net/NetworkConfig.h"
#include "net/NetworkRunner.h"
#include "net/StartGameArgs.h"

namespace soccer {

std::string_view UIGameMenu::RegionForIndex(int index) {
  return index >= 1 && index <= 3 ? kRegions[static_cast<size_t>(index)] : kRegions[0];
}

std::span<const NamedMethod> UIGameMenu::Methods() const {
  static const NamedMethod table[] = {
      Named<&UIGameMenu::StartGameDelay>("StartGameDelay"),
      Named<&UIGameMenu::WaitForPlayerLoad>("WaitForPlayerLoad"),
  };
  return table;
}

const std::string& UIGameMenu::Status() const { return StatusText ? StatusText->text : noStatus_; }

void UIGameMenu::SetStatus(std::string text) {
  roomNotice_ = false;
  noticeEnds_ = -1.0;
  if (StatusText) StatusText->text = std::move(text);
}

bool UIGameMenu::InMatch() const {
  const NetworkRunner* runner = LiveRunner();
  return runner && runner->IsRunning() && !disconnecting_ && Status().empty() && !PanelShown();
}

bool UIGameMenu::InSinglePlayer() const {
  const NetworkRunner* runner = LiveRunner();
  return runner && runner->IsRunning() && runner->IsSinglePlayer();
}

bool UIGameMenu::PanelShown() const { return PanelGroup && PanelGroup->gameObject().ActiveSelf(); }

void UIGameMenu::SetPanelShown(bool shown) {
  if (PanelGroup) PanelGroup->gameObject().SetActive(shown);
}

// ------------------------------------------------------------------ lifecycle

void UIGameMenu::OnEnable() {
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  std::string name = secure.GetString("PlayerName", "");
  if (name.empty()) {
    // A first launch: the name it picks is the player's from now on.
    name = "Player" + std::to_string(world().Service<NicknameNumbers>().Next());
    secure.SetString("PlayerName", name);
    secure.Save();
  }
  if (NicknameText) NicknameText->SetTextWithoutNotify(name);
  SetStatus({});
}

void UIGameMenu::Start() {
  // No advert over a reconnect: a menu that comes up to retry a quick match,
  // or to say the link was lost, has a player waiting to get back in. The
  // manager stays armed, so the next menu that comes up plainly shows it.
  const bool reconnecting =
      world().Service<PlayerPrefs>().GetInt("Retry", 0) > 0 || world().Service<MenuNotice>().Pending();
  if (AdManager* ads = world().GetInstance<AdManager>(); ads && !reconnecting) ads->ShowAd();
  SceneLoadedRetry();
  SetPanelShown(true);
  if (GameUI) GameUI->SetActive(false);
  const int stored = world().Service<SecurePlayerPrefs>().GetInt("SelectedRegion", 0);
  appSettingsNew = world().Service<NetworkConfig>().appSettings;
  appSettingsNew.useNameServer = true;
  appSettingsNew.appVersion = version;
  appSettingsNew.fixedRegion = std::string(RegionForIndex(stored));
  if (RegionDropdown) RegionDropdown->SetValueWithoutNotify(stored);
  const int pending = world().Service<PendingStart>().Take();
  if (singlePlayerScene < 0 && pending == kSinglePlayer) StartGame(kSinglePlayer);
  // A game started to host (--host) goes straight into a quick match on its server.
  if (singlePlayerScene >= 0 && pending == kQuickMatch) {
    if (onlineUI) onlineUI->SetActive(true);
    if (startMenuUI) startMenuUI->SetActive(false);
    StartGame(kQuickMatch);
  }
  // Taken even when something else already speaks (a retry): a stale notice
  // must not turn up in some later menu.
  std::string notice = world().Service<MenuNotice>().Take();
  if (!notice.empty() && Status().empty()) ShowNotice(std::move(notice));
}

void UIGameMenu::ShowNotice(std::string text) {
  World& w = world();
  Trace::Of(w).Event("menuNotice").Str("text", text).Num("seconds", kConnectionLostSeconds);
  SetStatus(std::move(text));
  noticeEnds_ = w.time().time + kConnectionLostSeconds;
}

void UIGameMenu::OnDestroy() {
  if (NetworkRunner* runner = LiveRunner()) runner->RemoveCallbacks(*this);
}

NetworkRunner* UIGameMenu::LiveRunner() const {
  if (!_runnerInstance || runnerRef_.Get() != _runnerInstance || !runnerRef_.Alive()) return nullptr;
  return _runnerInstance->IsDestroyed() ? nullptr : _runnerInstance;
}

void UIGameMenu::Update() {
  const InputService& input = world().Service<InputService>();
  // An Enter that pressed the focused button was the menu's, not a toggle.
  const bool enter = input.GetKeyDown(KeyCode::Return) && !world().Service<UiSystem>().KeyPressedSelection();
  if (enter || input.GetKeyDown(KeyCode::P)) TogglePanelVisibility();
  if (noticeEnds_ >= 0.0 && world().time().time >= noticeEnds_) SetStatus({});
  const bool idle = Status().empty() || roomNotice_ || noticeEnds_ >= 0.0;
  for (Button* b : allJoinButtons)
    if (b) b->interactable = idle;
  if (CancelButton) CancelButton->SetActive(!idle);
}

// ------------------------------------------------------------------ starting

void UIGameMenu::StartGame(int startCondition) {
  if (startCondition < kSinglePlayer || startCondition > kPrivateRoom) return;
  if (startCondition == kSinglePlayer) {
    // The player chose to play alone: a quick-match retry still pending is dropped.
    world().Service<PlayerPrefs>().SetInt("Retry", 0);
    CancelInvoke("StartGameDelay");
    if (singlePlayerScene >= 0 && world().scenes().Has(singlePlayerScene)) {
      // This scene waits for a full online match; single player is played in its own.
      world().Service<PendingStart>().Ask(kSinglePlayer);
      World& w = world();
      const int scene = singlePlayerScene;
      w.scheduler().NextFrame(this, [&w, scene] { w.LoadScene(scene); });
      return;
    }
  }
  StartCoroutine(StartGameRoutine(startCondition));
}

void UIGameMenu::StartGameDelay() { StartGame(kQuickMatch); }

std::string_view UIGameMenu::RoomNameProblem(int startCondition, std::string_view name) {
  if (startCondition != kPublicRoom && startCondition != kPrivateRoom) return {};
  if (startCondition == kPrivateRoom && name.empty()) return kPrivateRoomNeedsName;
  // A name the field could not take whole (pasted, too long) is refused, not
  // cut: a cut name would join someone else's room.
  if (!Utf8::IsValid(name) || Utf8::Length(name) > kMaxRoomNameChars) return kRoomNameTooLong;
  return {};
}

void UIGameMenu::RoomNameEdited() {
  if (roomNotice_) SetStatus({});
}

Coroutine UIGameMenu::StartGameRoutine(int startCondition) {
  if (_runnerInstance) {
    // The shutdown reloads the scene, and the fresh menu goes on from there
    // (a quick-match retry starts itself), so this attempt ends here: one
    // attempt at a time.
    // (Awaited as named values: temporaries in co_await trip GCC 12.)
    AsyncResult<bool> down = Disconnect();
    co_await down;
    co_return;
  }
  World& w = world();
  const InputField* roomField = startCondition == kPublicRoom    ? RoomTextPublic
                                : startCondition == kPrivateRoom ? RoomTextPrivate
                                                                 : nullptr;
  const std::string_view problem = RoomNameProblem(startCondition, roomField ? roomField->GetText() : "");
  if (!problem.empty()) {
    SetStatus(std::string(problem));
    roomNotice_ = true;
    co_return;
  }
  if (NicknameText) w.Service<SecurePlayerPrefs>().SetString("PlayerName", NicknameText->GetText());

  GameObject* runnerObject = w.templates().Instantiate(w, RunnerPrefab, Vector3::Zero(), Quaternion::Identity());
  NetworkRunner* runner = runnerObject ? runnerObject->GetComponent<NetworkRunner>() : nullptr;
  if (!runner) {
    w.log().Error("UIGameMenu: the runner template \"" + RunnerPrefab + "\" made no session runner");
    SetStatus("Connection Failed: " + std::string(ToString(ShutdownReason::Error)));
    co_return;
  }
  _runnerInstance = runner;
  runnerRef_ = ComponentRef(*runner);
  runner->AddCallbacks(*this);

  const bool quick = startCondition == kQuickMatch;
  StartGameArgs args;
  args.gameMode = startCondition == kSinglePlayer ? GameMode::Single : GameMode::Shared;
  if (startCondition == kPublicRoom && RoomTextPublic) args.sessionName = RoomTextPublic->GetText();
  if (startCondition == kPrivateRoom && RoomTextPrivate) args.sessionName = RoomTextPrivate->GetText();
  // Drawn from the system's entropy, not the World's seeded stream: every
  // player's World starts from the same seed, so every new quick-match room
  // would ask for the same name.
  args.sessionNameGenerator = [] {
    std::random_device entropy;
    return std::to_string(std::uniform_int_distribution<int>(1000, 9998)(entropy));
  };
  args.playerCount = MaxPlayerCount;
  args.scene = w.ActiveScene();
  args.matchmakingMode = MatchmakingMode::SerialMatching;
  args.isVisible = startCondition != kPrivateRoom;
  args.customAppSettings = appSettingsNew;

  const int retry = w.Service<PlayerPrefs>().GetInt("Retry", 0);
  const double timeout = 5.0 * (static_cast<double>(retry) + 1.0);
  // The menu's own timer decides a quick match, so the layer's must not fire first.
  if (quick) args.connectTimeout = timeout + 5.0;

  SetStatus(startCondition == kSinglePlayer ? "Starting single-player..." : "Connecting...");
  AsyncResult<StartGameResult> task = runner->StartGame(std::move(args));

  if (quick) {
    const double deadline = w.time().time + timeout;
    WaitUntil startOrTimeout{[task, deadline, &w] { return task.IsDone() || w.time().time >= deadline; }};
    co_await startOrTimeout;
    if (!task.IsDone()) {
      SetStatus("Retrying...");
      FailedToJoinRetry();
      w.log().Info("FAILED");
      co_return;
    }
  }
  const StartGameResult result = co_await task;
  if (!result.ok) {
    const std::string failure = "Connection Failed: " + std::string(ToString(result.shutdownReason));
    SetStatus(failure);
    Trace::Of(w).Event("left").Str("reason", failure);
    co_return;
  }
  SetStatus({});
  SetPanelShown(false);
  if (GameUI) GameUI->SetActive(true);
  if (SessionFacts* facts = runner->GetComponent<SessionFacts>()) facts->Register();
  if (settings) settings->StartGame();  // the player's own touch layout, if one was saved
  if (CurrencyManager* money = world().GetInstance<CurrencyManager>()) money->StartMatch();
  Invoke("WaitForPlayerLoad", 0.5f);
}

void UIGameMenu::WaitForPlayerLoad() {
  if (GameManager* gm = world().GetInstance<GameManager>()) gm->WaitForPlayerLoad();
}

void UIGameMenu::FailedToJoinRetry() {
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  prefs.SetInt("Retry", prefs.GetInt("Retry", 0) + 1);
  StartGame(kQuickMatch);
}

void UIGameMenu::SceneLoadedRetry() {
  if (world().Service<PlayerPrefs>().GetInt("Retry", 0) <= 0) return;
  if (onlineUI) onlineUI->SetActive(true);
  if (startMenuUI) startMenuUI->SetActive(false);
  SetStatus("Retrying...");
  Invoke("StartGameDelay", 1.0f);
}

// ------------------------------------------------------------------ leaving

void UIGameMenu::DisconnectClicked() { Disconnect(); }

AsyncResult<bool> UIGameMenu::Disconnect() {
  world().log().Info("Disconnect");
  // Asked again while the runner goes down (the end-of-match timer asks every
  // step): the shutdown under way answers.
  if (disconnecting_) return disconnectDone_;
  if (!_runnerInstance) {
    AsyncResult<bool> nothing;
    nothing.Resolve(true);
    return nothing;
  }
  disconnecting_ = true;
  disconnectDone_ = AsyncResult<bool>();
  world().log().Info("ShutdownRunner");
  SetStatus("Disconnecting...");
  if (PanelGroup) PanelGroup->interactable = false;
  StartCoroutine(DisconnectRoutine(disconnectDone_));
  return disconnectDone_;
}

Coroutine UIGameMenu::DisconnectRoutine(AsyncResult<bool> done) {
  // The menu lets go of the runner before shutting it down: between frames
  // the shutdown frees it at once.
  NetworkRunner* runner = LiveRunner();
  ForgetRunner();
  if (runner) {
    AsyncResult<ShutdownReason> down = runner->Shutdown(true, ShutdownReason::Ok, false);
    co_await down;
  }
  done.Resolve(true);
  ReloadSoon();
}

void UIGameMenu::ReloadSoon() {
  // Menu presses arrive between frames, where a load would happen at once,
  // under the feet of the code that asked; the next frame's timer pass loads
  // it at that frame's end instead.
  World& w = world();
  w.scheduler().NextFrame(this, [&w] { w.ReloadScene(); });
}

void UIGameMenu::ForgetRunner() {
  if (NetworkRunner* runner = LiveRunner()) runner->RemoveCallbacks(*this);
  _runnerInstance = nullptr;
  runnerRef_ = {};
}

void UIGameMenu::OnShutdown(NetworkRunner& runner, ShutdownReason reason) {
  if (&runner != _runnerInstance) return;
  // The session ended by itself (the server went away): back to the menu,
  // the way every session ends, and the fresh menu tells the player why.
  if (!disconnecting_ && reason != ShutdownReason::Ok && !Status().starts_with("Connecting") &&
      !Status().starts_with("Starting")) {
    world().Service<MenuNotice>().Post(std::string(kConnectionLost));
    ForgetRunner();
    ReloadSoon();
  }
}

void UIGameMenu::CancelPress() {
  world().Service<PlayerPrefs>().SetInt("Retry", 0);
  DisconnectClicked();
  ReloadSoon();
}

// ------------------------------------------------------------------ the rest

void UIGameMenu::OnRegionChanged() {
  if (!RegionDropdown) return;
  const int index = RegionDropdown->Value();
  if (index >= 0 && index < static_cast<int>(kRegions.size()))
    appSettingsNew.fixedRegion = std::string(kRegions[static_cast<size_t>(index)]);
  world().Service<SecurePlayerPrefs>().SetInt("SelectedRegion", index);
}

void UIGameMenu::TogglePanelVisibility() {
  if (PanelShown() && !_runnerInstance) return;  // outside a session the menu stays
  SetPanelShown(!PanelShown());
}

void UIGameMenu::ShowRewardedAD() {
  if (AdManager* ads = world().GetInstance<AdManager>()) ads->ShowRewardedAd();
}

void UIGameMenu::YoutubeLink() {
  if (!videoChannelURL.empty()) world().Service<Application>().OpenURL(videoChannelURL);
}

void UIGameMenu::DiscordLink() {
  if (!communityChatURL.empty()) world().Service<Application>().OpenURL(communityChatURL);
}

}  // namespace soccer
