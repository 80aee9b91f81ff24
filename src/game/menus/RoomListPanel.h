#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/menus/RoomListProbe.h"

namespace soccer {

class Button;
class GameObject;
class Text;
class Transform;
class UIGameMenu;

// Beside the online page: the chosen region's open public rooms on its room
// server (name, players, the server's ping), asked for again every couple
// of seconds while the page shows, each joined with a press. When no server
// answers it says so, and offers to host one on this machine when the
// program can; once hosting, it shows the address friends join with.
class RoomListPanel : public Component {
 public:
  static constexpr std::string_view kTitle = "公开房间";
  static constexpr std::string_view kLooking = "正在寻找房间…";
  static constexpr std::string_view kNoRooms = "暂无公开房间";
  static constexpr std::string_view kNoServer = "找不到服务器";
  static constexpr std::string_view kHostFailed = "本机开服失败";
  static constexpr std::string_view kHostLabel = "在本机开服";
  static constexpr std::string_view kHostedPrefix = "本机服务器 ";

  UIGameMenu* menu = nullptr;
  Text* NoticeText = nullptr;
  GameObject* HostButton = nullptr;
  Text* HostAddressText = nullptr;
  std::vector<Button*> rows;
  std::vector<Text*> rowLabels;

  // Builds the panel on `onlinePage`, to the right of the menu's box.
  static RoomListPanel& Build(Transform& onlinePage, UIGameMenu& menu);

  // "友谊赛  2/8  35ms": a row's words.
  static std::string RowLabel(const ListedRoom& room, int pingMs);

  void JoinRow(size_t index);
  void HostHere();

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void Show();
  void Clear();
  void ShowHosted();

  std::unique_ptr<RoomListProbe> probe_;
  uint64_t shownRounds_ = 0;
  std::string shownRegion_;
  std::vector<ListedRoom> shown_;
  RoomListProbe::Answer shownAnswer_ = RoomListProbe::Answer::Waiting;
  bool hostFailed_ = false;
  std::optional<std::string> tracedList_;  // what the trace last said the list holds
};

}  // namespace soccer
