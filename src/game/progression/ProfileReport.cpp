/*
 * Assembles a player's saved state into one JSON object. Read takes its numbers from the secure
 * store and the owned items from their own service, and computes the rating afresh from the
 * statistics. Print wraps it for the command line: it checks the folder, sets up an undrawn World
 * on it and writes the result.
 */
#include "game/progression/ProfileReport.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <system_error>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "game/progression/AbilityFlags.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/LifetimeStats.h"
#include "game/progression/SkillFlags.h"
#include "game/progression/UnlockedItems.h"

namespace soccer {

namespace {

// Stored keys of the player's name and loadout (the menus write them).
constexpr std::string_view kNameKey = "PlayerName";
constexpr std::string_view kSkillsKey = "SelectedSkills";
constexpr std::string_view kAbilitiesKey = "SelectedAbilities";

// Lists the names of the flags set in a stored mask, in table order. With flags 1, 2 and 4, a mask
// of 5 gives the names of 1 and 4. Bits that match no table entry are dropped silently.
template <class Names>
nlohmann::json NamesIn(int32_t mask, const Names& names) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& entry : names) {
    // The zero test keeps None out: mask & 0 equals 0 for every mask, so None would otherwise
    // appear in every loadout.
    const auto bits = static_cast<int32_t>(entry.flag);
    if (bits != 0 && (mask & bits) == bits) out.push_back(std::string(entry.name));
  }
  return out;
}

}  // namespace

nlohmann::json ProfileReport::Read(World& world) {
  SecurePlayerPrefs& secure = world.Service<SecurePlayerPrefs>();
  const LifetimeStats stats = LifetimeStats::Read(secure);
  nlohmann::json items = nlohmann::json::array();
  for (const std::string& id : world.Service<UnlockedItems>().Ids()) items.push_back(id);
  return {
      {"nickname", secure.GetString(kNameKey, "")},
      {"coins", secure.GetInt(CurrencyManager::MONEY_KEY, CurrencyManager::kStartingMoney)},
      {"statistics",
       {{"goals", stats.goals},
        {"assists", stats.assists},
        {"passes", stats.passes},
        {"intercepts", stats.intercepts},
        {"gkSaves", stats.gkSaves},
        {"mvps", stats.mvps},
        {"ovr", stats.OVR()}}},
      {"ownedItems", std::move(items)},
      {"loadout",
       {{"skills", NamesIn(secure.GetInt(kSkillsKey, 0), kSkillNames)},
        {"abilities", NamesIn(secure.GetInt(kAbilitiesKey, 0), kAbilityNames)}}},
  };
}

int ProfileReport::Print(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // With an error_code, is_directory returns false instead of throwing, so a path that cannot be
  // examined also ends in exit code 2.
  if (dataDir.empty() || !std::filesystem::is_directory(dataDir, ec)) {
    err << "soccer: no saved profile: " << (dataDir.empty() ? std::string("no data directory") : dataDir.string())
        << " is not a folder\n";
    return 2;
  }
  WorldSettings settings;
  settings.name = "profile";
  settings.drawn = false;
  World world(settings);
  world.log().SetEchoLevel(LogLevel::Warning);  // damage found in the stores is the operator's business
  // Must come before Read, which asks this World for its stores; the profile wanted is the one in
  // dataDir.
  world.Service<Application>().SetDataDirectory(dataDir);
  out << Read(world).dump(2) << "\n";
  return 0;
}

}  // namespace soccer
