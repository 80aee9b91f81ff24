/*
 * Fills a single-player match with bots from the menu's choices. Once the spawner is in the
 * session, the drop-down texts are parsed into two counts and a level, and SpawnBot then runs once
 * per bot, allies before enemies. botIndex runs on across both teams and gives each bot its name
 * number and kick-off point. The levels array must be filled beforehand, as each bot's tuning is
 * copied from it.
 */
#include "game/bots/SpawnBots.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Dropdown.h"
#include "game/bots/AIBot.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "game/progression/CustomizationManager.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/NetworkString.h"

namespace soccer {

std::optional<int> SpawnBots::ParseCount(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the end must be reached: "2" gives
  // 2, but "2 bots" stops after the digit and is refused. A number too big for an int is reported
  // through ec.
  if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
  if (value < 0 || value > GameManager::kTeamSizeLimit) return std::nullopt;
  return value;
}

void SpawnBots::Spawned() {
  if (Runner()->IsSinglePlayer() && GameMode == 0) StartNormal();
}

int SpawnBots::CountOf(const Dropdown* dropdown, const char* side) {
  if (!dropdown) {
    world().log().Warning(std::string("SpawnBots: no ") + side + " drop-down; no " + side + " bots");
    return 0;
  }
  const auto& options = dropdown->Options();
  const int i = dropdown->Value();
  // The selection is held against the list first, so an index of −1 or past the end never reads an
  // option.
  const std::string text = i >= 0 && static_cast<size_t>(i) < options.size() ? options[static_cast<size_t>(i)].text : "";
  const std::optional<int> n = ParseCount(text);
  if (!n) {
    world().log().Error(std::string("SpawnBots: the ") + side + " choice \"" + text +
                        "\" is not a team size; no " + side + " bots");
    return 0;
  }
  return *n;
}

std::optional<BotLevel> SpawnBots::ParseLevel(std::string_view text) {
  // Labels are tried before names: "困难" matches index 2 and gives Hard, and "hard" reaches the
  // same level through BotLevelFromName.
  for (size_t i = 0; i < kLevelLabels.size(); ++i)
    if (kLevelLabels[i] == text) return static_cast<BotLevel>(i);
  return BotLevelFromName(text);
}

BotLevel SpawnBots::ChosenLevel() {
  if (!botLevelDropDown) return BotLevel::Normal;
  const auto& options = botLevelDropDown->Options();
  const int i = botLevelDropDown->Value();
  const std::string text = i >= 0 && static_cast<size_t>(i) < options.size() ? options[static_cast<size_t>(i)].text : "";
  const std::optional<BotLevel> level = ParseLevel(text);
  if (!level) {
    world().log().Error("SpawnBots: the level choice \"" + text + "\" is not a level; the enemies play at normal");
    return BotLevel::Normal;
  }
  return *level;
}

void SpawnBots::StartNormal() {
  const int allies = CountOf(allyNumberDropDown, "ally");
  for (int i = 0; i < allies; ++i) SpawnBot(i == 0, Team::Blue);
  const int enemies = CountOf(enemyNumberDropDown, "enemy");
  const BotLevel level = ChosenLevel();
  world().log().Info("SpawnBots: enemies at " + std::string(BotLevelName(level)));
  for (int i = 0; i < enemies; ++i) SpawnBot(i == 0, Team::Red, level);
}

void SpawnBots::SpawnBot(bool GK, Team team, BotLevel level) {
  NetworkRunner& runner = *Runner();
  Random& random = world().random();
  const float radius = gameManager ? gameManager->SpawnRadius : 3.0f;
  const Vector2 u = random.InsideUnitCircle();
  const Vector3 at = transform().Position();
  const Vector3 position = at + Vector3(u.x * radius, at.y, u.y * radius);
  NetworkObject* object = runner.Spawn(AIBot, position, Quaternion::Identity(), runner.LocalPlayer());
  Player* p = object ? object->GetComponent<Player>() : nullptr;
  // The string member AIBot hides the class of that name here, hence the qualified soccer::AIBot.
  soccer::AIBot* bot = object ? object->GetComponent<soccer::AIBot>() : nullptr;
  if (!p || !bot) {
    world().log().Error("SpawnBots: the template \"" + AIBot + "\" did not spawn a bot footballer");
    return;
  }
  p->TeamID = team;
  p->Nickname = NetworkString<16>("球员 " + std::to_string(botIndex));
  if (p->NameTag) p->NameTag->gameObject().SetActive(true);
  p->glassesIndex = random.Range(-1, 4);  // −1: no glasses
  CustomizationManager* looks = world().GetInstance<CustomizationManager>();
  if (looks) p->hairIndex = looks->GetRandomHairIndex();
  // Drawn into locals one by one because C++ leaves the evaluation order of call arguments open;
  // drawing inside the call could swap the values and change a seeded run.
  const float h = random.Range(0.0f, 1.0f);
  const float s = random.Range(0.0f, 1.0f);
  const float v = random.Range(0.0f, 1.0f);
  const Color hair = Color::HSVToRGB(h, s, v);
  p->hairColor = hair;
  p->hairColor2 = hair;
  if (looks) p->skinColor = looks->GetRandomSkinColor();
  p->Customize();
  levels[static_cast<size_t>(level)].ApplyTo(*bot);
  bot->IsGK = GK;
  // Reached only after a successful spawn, so a failed one leaves no gap in the numbers.
  ++botIndex;
  const std::vector<Transform*>* spawns =
      gameManager ? (team == Team::Blue ? &gameManager->team1Spawns : &gameManager->team2Spawns) : nullptr;
  if (spawns && !spawns->empty()) {
    // botIndex has already moved on: with three points, two allies take points 1 and 2, and three
    // enemies then take 0, 1 and 2. The second modulo keeps the index inside a shorter list.
    const Transform* point = (*spawns)[static_cast<size_t>(botIndex % 3) % spawns->size()];
    if (point) p->posTemp = point->Position();
  }
}

void SpawnBots::StartShootingPractice() {}

}  // namespace soccer
