#include "game/progression/UnlockedItems.h"

#include "engine/core/World.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "game/progression/TextFields.h"

namespace soccer {

UnlockedItems::UnlockedItems(World& world) : world_(world) {
  const std::string stored = world_.Service<SecurePlayerPrefs>().GetString(UNLOCKED_KEY, "");
  std::string_view rest = stored;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    // Blank pieces are dropped; the others are kept exactly as stored.
    if (!TextFields::Trim(piece).empty()) ids_.emplace(piece);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

bool UnlockedItems::Add(std::string_view itemId) {
  if (itemId.find(',') != std::string_view::npos) {
    world_.log().Error("Item id \"" + std::string(itemId) + "\" contains ',' and cannot be stored");
    return false;
  }
  ids_.emplace(itemId);
  Save();
  return true;
}

void UnlockedItems::Save() {
  std::string joined;
  for (const std::string& id : ids_) {
    if (!joined.empty()) joined += ',';
    joined += id;
  }
  SecurePlayerPrefs& secure = world_.Service<SecurePlayerPrefs>();
  secure.SetString(UNLOCKED_KEY, joined);
  secure.Save();
}

}  // namespace soccer
