// libFuzzer target: a hostile redeem-code table and a typed code, through
// the game menu's redeem component as a download would reach it. Whatever
// the table says, a code is granted at most once per device, only a code
// the table holds is granted, and the stored settings are never replaced.
//
// Input: [u8 code length][code bytes][table text].

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/RedeemCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t codeBytes = std::min<size_t>(data[0], size - 1);
  const std::string code(reinterpret_cast<const char*>(data + 1), codeBytes);
  const std::string_view sheet(reinterpret_cast<const char*>(data + 1 + codeBytes), size - 1 - codeBytes);

  soccer::World world;
  world.log().SetEcho(false);
  soccer::PlayerPrefs& prefs = world.Service<soccer::PlayerPrefs>();
  soccer::SecurePlayerPrefs& secure = world.Service<soccer::SecurePlayerPrefs>();
  // A player's own settings, which a table row named like them must not touch.
  constexpr std::array<std::string_view, 3> kSettings{"Retry", "ChangedHUD", "ResolutionIndex"};
  for (std::string_view key : kSettings) prefs.SetInt(key, 7);

  soccer::RedeemCodes& redeem = world.CreateObject("Redeem").AddComponent<soccer::RedeemCodes>();
  const auto balance = [&] {
    return secure.GetInt(soccer::CurrencyManager::MONEY_KEY, soccer::CurrencyManager::kStartingMoney);
  };
  const int before = balance();
  redeem.CheckCodeInSheet(sheet, code);
  const int once = balance();
  if (once != before) {
    if (code.empty() || sheet.find(code) == std::string_view::npos) std::abort();
    if (prefs.GetInt(code, 0) != 1) std::abort();
  }
  redeem.CheckCodeInSheet(sheet, code);
  if (balance() != once) std::abort();
  for (std::string_view key : kSettings)
    if (prefs.GetInt(key, 0) != 7) std::abort();
  return 0;
}
