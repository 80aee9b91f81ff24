/*
 * Turns command-line words into typed options and decides whether a whole set of options can be
 * run together. The static parsers each handle one piece of text and signal an unknown word
 * through their result, while Validate looks at the filled-in struct and the way its fields
 * combine. Validate relies on IsRegion and CheckNames for single values, and on ScriptedClicks for
 * the spelling of pauses and key presses. Nothing here changes the options.
 */
#include "game/headless/HeadlessOptions.h"

#include <cmath>

#include "engine/core/Utf8.h"
#include "game/bots/SpawnBots.h"
#include "game/headless/ScriptedClicks.h"
#include "game/progression/AbilityFlags.h"
#include "game/progression/SkillFlags.h"

namespace soccer {

std::optional<HeadlessMode> HeadlessOptions::ParseMode(const std::string& text) {
  if (text == "single") return HeadlessMode::Single;
  if (text == "quick") return HeadlessMode::Quick;
  if (text == "public") return HeadlessMode::Public;
  if (text == "private") return HeadlessMode::Private;
  return std::nullopt;
}

// Team::None has no word of its own, so it stays the mark of a team that was not asked for, which
// Validate relies on.
std::optional<Team> HeadlessOptions::ParseTeam(const std::string& text) {
  if (text == "blue") return Team::Blue;
  if (text == "red") return Team::Red;
  return std::nullopt;
}

bool HeadlessOptions::IsRegion(const std::string& code) {
  return code == "asia" || code == "us" || code == "eu" || code == "sa";
}

// "A,,B" gives "A", "" and "B", and an empty text gives one empty name. After a trailing comma, as
// in "A,", from equals the text's size, which substr still accepts, so the last part is an empty
// name.
std::vector<std::string> HeadlessOptions::SplitNames(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

// The flag text both goes into the messages and picks the lookup: exactly "--skills" means skills,
// anything else means abilities.
bool HeadlessOptions::CheckNames(const std::vector<std::string>& names, const char* flag, size_t most,
                                  std::string& error) {
  const bool skills = std::string_view(flag) == "--skills";
  if (names.size() > most) {
    error = std::string(flag) + " takes at most " + std::to_string(most) + " names (the loadout's limit)";
    return false;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    // "None" is refused before the lookup, so it cannot be used as a name even if the lookup knows
    // it.
    const bool known = n != "None" && (skills ? SkillFromName(n).has_value() : AbilityFromName(n).has_value());
    if (!known) {
      error = std::string(flag) + ": \"" + n + "\" is not " + (skills ? "a skill" : "an ability") + " (names as in " +
              (skills ? "SkillFlags" : "AbilityFlags") + ", e.g. " + (skills ? "PowerShot" : "Finisher") + ")";
      return false;
    }
    // Comparing with the earlier names only is enough to find each pair, and the size check above
    // keeps the list short.
    for (size_t j = 0; j < i; ++j)
      if (names[j] == n) {
        error = std::string(flag) + ": \"" + n + "\" is named twice";
        return false;
      }
  }
  return true;
}

// Stops at the first broken rule, so error holds one message; on success it is left untouched. A
// replay run goes through the remaining checks too.
bool HeadlessOptions::Validate(std::string& error) const {
  if (!replay.empty() && !record.empty()) {
    error = "--replay reads a recorded match and --record records one being played: not both";
    return false;
  }

  const bool named = mode == HeadlessMode::Public || mode == HeadlessMode::Private;
  if (named && room.empty()) {
    error = "--room is needed for a public or private room";
    return false;
  }
  if (!named && !room.empty()) {
    error = "--room only goes with --mode public or private";
    return false;
  }
  // The limits here and for the nickname are written out as numbers in the messages, so a changed
  // constant needs its message changed as well.
  if (!Utf8::IsValid(room) || Utf8::Length(room) > kMaxRoomName) {
    error = "--room must be UTF-8 text of at most 32 characters";
    return false;
  }
  if (!Utf8::IsValid(name) || Utf8::Length(name) > kMaxNickname) {
    error = "--name must be UTF-8 text of at most 16 characters";
    return false;
  }
  if (!region.empty() && !IsRegion(region)) {
    error = "--region must be asia, us, eu or sa";
    return false;
  }
  if (mode == HeadlessMode::Single && clicks.empty() && !server.empty()) {  // clicks may go online
    error = "--server has no use in a single-player run";
    return false;
  }
  if (mode == HeadlessMode::Single && team != Team::None) {
    error = "--team has no use in a single-player run (the footballer joins Blue by itself)";
    return false;
  }
  // The finite test is needed for NaN, which would slip through both comparisons because each is
  // false for it.
  if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > kMaxSeconds) {
    error = "--seconds must be above 0 and at most a day";
    return false;
  }
  // This tests whether the options were given, not their value: --allies 0 is refused online too.
  if ((allies || enemies) && mode != HeadlessMode::Single) {
    error = "--allies and --enemies choose the bots of a single-player run";
    return false;
  }
  if (allies && (*allies < 0 || *allies > SpawnBots::kMaxAllies)) {
    error = "--allies must be 0, 1 or 2";
    return false;
  }
  if (enemies && (*enemies < 0 || *enemies > SpawnBots::kMaxEnemies)) {
    error = "--enemies must be 0, 1, 2 or 3";
    return false;
  }
  if (!botLevel.empty() && (mode != HeadlessMode::Single || !BotLevelFromName(botLevel))) {
    error = mode != HeadlessMode::Single ? "--bot-level chooses the enemy bots of a single-player run"
                                         : "--bot-level must be easy, normal or hard";
    return false;
  }
  if (autopilot && !inputScript.empty()) {
    error = "--autopilot and --input-script both drive the footballer; choose one";
    return false;
  }
  if (!CheckNames(skills, "--skills", kMaxSkills, error)) return false;
  if (!CheckNames(abilities, "--abilities", kMaxAbilities, error)) return false;
  // Clicks need the default mode, so an explicit --mode single looks the same here and passes.
  // --server, --region and --name remain usable with clicks.
  if (!clicks.empty() && (mode != HeadlessMode::Single || !room.empty() || team != Team::None || allies || enemies ||
                          !skills.empty() || !abilities.empty())) {
    error = "--click starts at the main menu and the presses choose the rest; it goes with no --mode, --room, "
            "--team, --allies, --enemies, --skills or --abilities";
    return false;
  }
  // The empty test comes first because front() needs at least one character. Only the @ and !
  // forms are checked further; any other text passes as it is.
  for (const std::string& name : clicks) {
    if (name.empty() || !Utf8::IsValid(name)) {
      error = "--click needs the name of a button";
      return false;
    }
    if (name.front() == '@' && !ScriptedClicks::PauseSeconds(name)) {
      error = "--click " + name + ": a pause is @ and the seconds to wait, at most 3600";
      return false;
    }
    if (name.front() == '!' && !ScriptedClicks::PressedKey(name)) {
      error = "--click " + name + ": a key press is ! and the name of a key (!Escape)";
      return false;
    }
  }
  return true;
}

}  // namespace soccer
