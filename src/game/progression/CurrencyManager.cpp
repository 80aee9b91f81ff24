/*
 * Keeps a scene's copy of the coin balance in step with the secure store, shows it, and announces
 * gains. Changes go to the store first and the copy takes the value that comes back. A gain is the
 * balance minus a start mark in the plain store, so code that wants an announcement sets the mark
 * before adding coins.
 */
#include "game/progression/CurrencyManager.h"

#include <climits>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/trace/Trace.h"

namespace soccer {

CurrencyManager* CurrencyManager::Instance() {
  World* world = World::Current();
  return world ? world->GetInstance<CurrencyManager>() : nullptr;
}

// Adds in 64 bits and then clamps: 2147483647 + 1 stays 2147483647 instead of wrapping to a
// negative balance.
int CurrencyManager::SaturatingAdd(int a, long long b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

void CurrencyManager::Awake() {
  world().SetInstance(this);
  LoadMoney();
  UpdateMoneyUI();
  CheckMoney();
}

void CurrencyManager::OnDestroy() { world().ClearInstance(this); }

void CurrencyManager::LoadMoney() {
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  secure.Reload();  // another copy of the game may have earned or spent since this one started
  currentMoney = secure.GetInt(MONEY_KEY, kStartingMoney);
}

void CurrencyManager::ChangeStoredMoney(long long amount) {
  // The store adds to what it holds, not to this manager's copy: another copy
  // of the game on the same saves may have changed the balance meanwhile.
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  currentMoney = secure.AddInt(MONEY_KEY, amount, kStartingMoney);
  secure.Save();
  TraceChange(world(), amount, currentMoney);
}

void CurrencyManager::TraceChange(World& world, long long amount, int balance) {
  Trace::Of(world).Event("coins").Int("change", amount).Int("balance", balance);
}

void CurrencyManager::UpdateMoneyUI() {
  if (moneyText) moneyText->text = "金币: " + std::to_string(currentMoney);
}

// A start of 2000 and a balance of 2040 announce 40, then the mark becomes -1 so the next scene
// stays quiet. Without a gain the mark is kept, and a later scene can still announce.
void CurrencyManager::CheckMoney() {
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  const int start = prefs.GetInt(START_KEY, 0);
  if (start == -1) return;
  const long long gain = static_cast<long long>(currentMoney) - start;
  if (gain <= 0) return;
  if (EarnedPrompt) EarnedPrompt->SetActive(true);
  if (earned) earned->text = "已获得 " + std::to_string(gain) + " 金币!";
  prefs.SetInt(START_KEY, -1);
}

void CurrencyManager::StartMatch() {
  world().log().Info("Money at match start: " + std::to_string(currentMoney));
  world().Service<PlayerPrefs>().SetInt(START_KEY, currentMoney);
}

bool CurrencyManager::SpendMoney(int amount) {
  // Checked against the stored balance in the same transaction that pays, so
  // two copies cannot both spend the same coins.
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  bool paid = false;
  const std::optional<int> after = secure.UpdateInt(MONEY_KEY, kStartingMoney, [&](int balance) -> std::optional<int> {
    // Taken even when the payment is refused, so the label then shows the balance that was really
    // found.
    currentMoney = balance;
    if (balance < amount) return std::nullopt;
    paid = true;
    // The amount is widened before it is negated, because the negative of INT_MIN does not fit an
    // int.
    return SaturatingAdd(balance, -static_cast<long long>(amount));
  });
  if (after) currentMoney = *after;
  if (paid) {
    secure.Save();
    TraceChange(world(), -static_cast<long long>(amount), currentMoney);
  }
  UpdateMoneyUI();
  return paid && after.has_value();
}

void CurrencyManager::AddMoney(int amount) {
  ChangeStoredMoney(amount);
  UpdateMoneyUI();
}

// The mark is set to the balance just before the grant, so CheckMoney sees the grant alone: 2100
// plus 500 announces 500.
void CurrencyManager::AddMoneyCode(int amount) {
  LoadMoney();
  world().Service<PlayerPrefs>().SetInt(START_KEY, currentMoney);
  ChangeStoredMoney(amount);
  UpdateMoneyUI();
  CheckMoney();
}

void CurrencyManager::AddToStoredBalance(World& world, int amount, bool announce) {
  SecurePlayerPrefs& secure = world.Service<SecurePlayerPrefs>();
  secure.Reload();
  // Must come before AddInt: the next manager's CheckMoney announces the difference from this
  // mark.
  if (announce) world.Service<PlayerPrefs>().SetInt(START_KEY, secure.GetInt(MONEY_KEY, kStartingMoney));
  const int balance = secure.AddInt(MONEY_KEY, amount, kStartingMoney);
  secure.Save();
  TraceChange(world, amount, balance);
  world.log().Info("No currency manager: " + std::to_string(amount) + " coins added to the stored balance");
}

}  // namespace soccer
