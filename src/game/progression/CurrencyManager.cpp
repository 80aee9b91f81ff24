#include "game/progression/CurrencyManager.h"

#include <climits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/Text.h"

namespace soccer {

CurrencyManager* CurrencyManager::Instance() {
  World* world = World::Current();
  return world ? world->GetInstance<CurrencyManager>() : nullptr;
}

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
  currentMoney = world().Service<SecurePlayerPrefs>().GetInt(MONEY_KEY, kStartingMoney);
}

void CurrencyManager::SaveMoney() {
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  secure.SetInt(MONEY_KEY, currentMoney);
  secure.Save();
}

void CurrencyManager::UpdateMoneyUI() {
  if (moneyText) moneyText->text = "金币: " + std::to_string(currentMoney);
}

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
  if (currentMoney < amount) return false;
  currentMoney = SaturatingAdd(currentMoney, -static_cast<long long>(amount));
  SaveMoney();
  UpdateMoneyUI();
  return true;
}

void CurrencyManager::AddMoney(int amount) {
  currentMoney = SaturatingAdd(currentMoney, amount);
  SaveMoney();
  UpdateMoneyUI();
}

void CurrencyManager::AddMoneyCode(int amount) {
  world().Service<PlayerPrefs>().SetInt(START_KEY, currentMoney);
  currentMoney = SaturatingAdd(currentMoney, amount);
  SaveMoney();
  UpdateMoneyUI();
  CheckMoney();
}

void CurrencyManager::AddToStoredBalance(World& world, int amount, bool announce) {
  SecurePlayerPrefs& secure = world.Service<SecurePlayerPrefs>();
  const int balance = secure.GetInt(MONEY_KEY, kStartingMoney);
  if (announce) world.Service<PlayerPrefs>().SetInt(START_KEY, balance);
  secure.SetInt(MONEY_KEY, SaturatingAdd(balance, amount));
  secure.Save();
  world.log().Info("No currency manager: " + std::to_string(amount) + " coins added to the stored balance");
}

}  // namespace soccer
