#include "game/progression/UnlockedItems.h"

#include "engine/core/World.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "game/progression/TextFields.h"

namespace soccer {

namespace {

// The ids in a stored list; blank pieces are dropped, the others kept exactly as stored.
void ParseInto(std::string_view stored, std::set<std::string, std::less<>>& ids) {
  std::string_view rest = stored;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    if (!TextFields::Trim(piece).empty()) ids.emplace(piece);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

std::string Join(const std::set<std::string, std::less<>>& ids) {
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += ',';
    joined += id;
  }
  return joined;
}

}  // namespace

UnlockedItems::UnlockedItems(World& world) : world_(world) {
  ParseInto(world_.Service<SecurePlayerPrefs>().GetString(UNLOCKED_KEY, ""), ids_);
}

bool UnlockedItems::Add(std::string_view itemId) {
  if (itemId.find(',') != std::string_view::npos) {
    world_.log().Error("Item id \"" + std::string(itemId) + "\" contains ',' and cannot be stored");
    return false;
  }
  ids_.emplace(itemId);
  // Added to the list as stored, in one transaction: another copy of the game
  // may have bought something since this one read it.
  SecurePlayerPrefs& secure = world_.Service<SecurePlayerPrefs>();
  secure.UpdateString(UNLOCKED_KEY, [&](const std::string& stored) -> std::optional<std::string> {
    std::set<std::string, std::less<>> all = ids_;
    ParseInto(stored, all);
    return Join(all);
  });
  ParseInto(secure.GetString(UNLOCKED_KEY, ""), ids_);
  secure.Save();
  return true;
}

}  // namespace soccer
