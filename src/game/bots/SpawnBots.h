#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/bots/BotData.h"
#include "game/match/Team.h"
#include "net/NetworkBehaviour.h"

namespace soccer {

class Dropdown;
class GameManager;
class Transform;

// The bot spawner of a match scene. When the single-player session spawns
// it, it fills Blue (the human's side) with the allies and Red with the
// enemies chosen on the menu's two drop-downs, names and dresses each bot,
// makes the first of each team its keeper and sends each to one of its
// team's kick-off points.
class SpawnBots : public NetworkBehaviour {
 public:
  // The menu's choices: the human plus two allies fill Blue's three places.
  static constexpr int kMaxAllies = 2;
  static constexpr int kMaxEnemies = 3;
  // The level drop-down's options, in BotLevel order.
  static constexpr std::array<std::string_view, 3> kLevelLabels{"简单", "普通", "困难"};

  GameManager* gameManager = nullptr;
  std::string AIBot = "Bot";  // the bot footballer template
  Dropdown* allyNumberDropDown = nullptr;
  Dropdown* enemyNumberDropDown = nullptr;
  // How hard the enemies play; the allies always play at normal, as the
  // player's own side. Without the drop-down the enemies are normal too.
  Dropdown* botLevelDropDown = nullptr;
  std::array<BotTuning, 3> levels{};  // data/bots.json, indexed by BotLevel
  Transform* playerSpawn_shooting = nullptr;  // shooting practice, which has no behaviour yet
  std::vector<Transform*> Targets;
  int GameMode = 0;  // 0: a normal single-player match; anything else spawns nobody
  int botIndex = 0;

  void StartNormal();
  void SpawnBot(bool GK, Team team, BotLevel level = BotLevel::Normal);
  void StartShootingPractice();

  // The bot count a drop-down's selected option says: its text as a whole
  // decimal number from 0 to the team size; none for anything else.
  static std::optional<int> ParseCount(std::string_view text);
  // The level a drop-down option's text names: a label or a level's name.
  static std::optional<BotLevel> ParseLevel(std::string_view text);
  // The enemies' level the menu asks for (normal when it asks for nothing sensible).
  BotLevel ChosenLevel();

 protected:
  void Spawned() override;

 private:
  int CountOf(const Dropdown* dropdown, const char* side);
};

}  // namespace soccer
