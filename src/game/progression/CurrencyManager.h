#pragma once

#include <span>
#include <string_view>

#include "engine/core/Component.h"

namespace soccer {

class GameObject;
class Text;
class World;

// The coin balance of this device, one per loaded scene. The balance lives in
// the secure store ("PlayerMoney"); every change is an increment of the stored
// value in one transaction, so copies of the game sharing the saves add up; each
// scene load makes a new manager that reads it again and announces what was
// earned since the last match start or grant ("MS" in the plain store).
//
// Build it on an inactive object, set the UI references, then activate it:
// Awake reads the store and announces at once.
class CurrencyManager : public Component {
 public:
  static constexpr std::string_view MONEY_KEY = "PlayerMoney";
  static constexpr std::string_view START_KEY = "MS";
  static constexpr int kStartingMoney = 2000;

  // The most recently created manager of the current World, or null.
  static CurrencyManager* Instance();

  // May go below zero through penalties.
  int currentMoney = 0;
  Text* moneyText = nullptr;        // optional: "金币: <balance>"
  GameObject* EarnedPrompt = nullptr;  // the earned-coins notice, hidden until shown here
  Text* earned = nullptr;           // its text

  // Remembers the balance at the start of a match (the game menu calls it).
  void StartMatch();
  // Pays when the balance is at least `amount`; false (and nothing paid) otherwise.
  bool SpendMoney(int amount);
  // Adds without the earned notice (match rewards).
  void AddMoney(int amount);
  // An outright grant (redeem code, rewarded advert, review), announced at once.
  void AddMoneyCode(int amount);

  // For coins that arrive while no manager is in the scene (an advert that
  // ends during a scene load, a reward counted between scenes): the stored
  // balance changes directly, announced by the next manager when `announce`.
  static void AddToStoredBalance(World& world, int amount, bool announce);

  // a + b, held at the int limits instead of overflowing (a redeem table may
  // publish any 32-bit amount).
  static int SaturatingAdd(int a, long long b);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadMoney();
  void ChangeStoredMoney(long long amount);
  static void TraceChange(World& world, long long amount, int balance);
  void UpdateMoneyUI();
  void CheckMoney();
};

}  // namespace soccer
