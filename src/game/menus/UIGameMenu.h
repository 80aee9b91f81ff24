#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncResult.h"
#include "engine/core/Component.h"
#include "engine/ui/ComponentRef.h"
#include "engine/core/Coroutine.h"
#include "net/NetworkAppSettings.h"
#include "net/NetworkRunnerCallbacks.h"

namespace soccer {

class Button;
class CanvasGroup;
class Dropdown;
class GameObject;
class InputField;
class NetworkRunner;
class Settings;
class Text;

// The game menu: the one screen from which a player enters play. It holds
// the nickname, region and room-name fields and the join buttons, starts a
// session in one of four ways, shows the connection status, retries a quick
// match that does not connect in time, and shuts the session down again.
// It lives in the arena scene with the match; every way out of a session
// ends in a runner shutdown and a reload of that scene.
class UIGameMenu : public Component, public NetworkRunnerCallbacks {
 public:
  // Start conditions, as the join buttons pass them.
  static constexpr int kSinglePlayer = 0;
  static constexpr int kQuickMatch = 1;
  static constexpr int kPublicRoom = 2;
  static constexpr int kPrivateRoom = 3;
  static constexpr std::array<std::string_view, 4> kRegions = {"asia", "us", "eu", "sa"};
  // Room names are counted in characters, whatever script they are in.
  static constexpr size_t kMaxRoomNameChars = 32;
  static constexpr std::string_view kRoomNameTooLong = "房间名最多32个字";
  static constexpr std::string_view kPrivateRoomNeedsName = "私人房间需要房间名";
  // Said at the menu after a session ended without the player asking (the
  // server closed the link or went silent), for kConnectionLostSeconds or
  // until the player starts again.
  static constexpr std::string_view kConnectionLost = "Connection lost: you were disconnected from the match";
  static constexpr double kConnectionLostSeconds = 5.0;

  // --- set by the scene builder ---
  Settings* settings = nullptr;  // the touch layout editor
  std::string RunnerPrefab = "SessionRunner";
  int MaxPlayerCount = 8;
  // The build index of the scene single player is played in, when this menu's
  // scene is another (the online arena); -1 when single player starts here.
  int singlePlayerScene = -1;
  std::string version = "1";
  GameObject* GameUI = nullptr;
  CanvasGroup* PanelGroup = nullptr;
  GameObject* onlineUI = nullptr;
  GameObject* startMenuUI = nullptr;
  InputField* RoomTextPublic = nullptr;
  InputField* RoomTextPrivate = nullptr;
  InputField* NicknameText = nullptr;
  Text* StatusText = nullptr;
  std::vector<Button*> allJoinButtons;
  GameObject* CancelButton = nullptr;
  Dropdown* RegionDropdown = nullptr;
  std::string videoChannelURL;
  std::string communityChatURL;

  // --- runtime ---
  NetworkRunner* _runnerInstance = nullptr;
  NetworkAppSettings appSettingsNew;

  // The region code for a stored "SelectedRegion" value: 1, 2, 3 give "us",
  // "eu", "sa"; anything else "asia".
  static std::string_view RegionForIndex(int index);

  void StartGame(int startCondition);
  // What stops a start with this room name, as the notice that says so, or
  // nothing. An empty public name is a quick match; an empty private one
  // would land the player in a stranger's listed room.
  static std::string_view RoomNameProblem(int startCondition, std::string_view name);
  // A room field changed: a notice about the old name goes.
  void RoomNameEdited();
  void DisconnectClicked();
  // Completes when the runner is down (and the scene reload is asked for).
  AsyncResult<bool> Disconnect();
  void CancelPress();
  void FailedToJoinRetry();
  void SceneLoadedRetry();
  void OnRegionChanged();
  void TogglePanelVisibility();
  void ShowRewardedAD();
  void YoutubeLink();
  void DiscordLink();

  // Whether a start attempt or a session is under way (a runner exists).
  bool HasRunner() const { return _runnerInstance != nullptr; }
  // A session runs and the player is on the pitch: nothing is being started
  // or left, and the menu panel is out of the way.
  bool InMatch() const;
  // The session runs with nobody else in it.
  bool InSinglePlayer() const;
  // Whether the menu panel is on screen.
  bool PanelShown() const;
  const std::string& Status() const;

  std::span<const NamedMethod> Methods() const override;

  // NetworkRunnerCallbacks
  void OnShutdown(NetworkRunner& runner, ShutdownReason reason) override;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartGameDelay();
  void WaitForPlayerLoad();
  Coroutine StartGameRoutine(int startCondition);
  Coroutine DisconnectRoutine(AsyncResult<bool> done);
  void SetStatus(std::string text);
  void SetPanelShown(bool shown);
  void ForgetRunner();
  void ReloadSoon();

  bool disconnecting_ = false;
  // Whether _runnerInstance may still be touched: a runner shut down between
  // frames is freed at once, before the code that asked has returned.
  ComponentRef runnerRef_;
  NetworkRunner* LiveRunner() const;
  bool roomNotice_ = false;  // the status is a room-name notice; the join buttons stay usable
  // When the shown connection notice goes (World time); negative when none
  // is shown. The join buttons stay usable under it too.
  double noticeEnds_ = -1.0;
  void ShowNotice(std::string text);
  AsyncResult<bool> disconnectDone_;
  std::string noStatus_;
};

}  // namespace soccer
