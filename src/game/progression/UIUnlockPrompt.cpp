/*
 * Runs the purchase dialog, one offer at a time. Show stores a cost and an action and opens the
 * panel; confirming spends the cost and then runs the action, while cancelling only puts the
 * glasses selection back. Awake registers the component and connects the buttons once, so the
 * references must be set before it runs. Close forgets the offer.
 */
#include "game/progression/UIUnlockPrompt.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/CustomizationManager.h"

namespace soccer {

UIUnlockPrompt* UIUnlockPrompt::Instance() {
  World* world = World::Current();
  return world ? world->GetInstance<UIUnlockPrompt>() : nullptr;
}

void UIUnlockPrompt::Awake() {
  UIUnlockPrompt* registered = world().GetInstance<UIUnlockPrompt>();
  if (registered && registered != this) {
    // Removed next frame: freeing the object now would pull it out from
    // under the code that is still adding this component.
    SetEnabled(false);
    world().scheduler().NextFrame(this, [this] { world().Destroy(gameObject()); });
    return;
  }
  world().SetInstance(this);
  if (promptPanel) promptPanel->SetActive(false);
  if (confirmButton) confirmButton->onClick.AddListener(*this, [this] { OnConfirmPressed(); });
  if (cancelButton) cancelButton->onClick.AddListener(*this, [this] { OnCancelPressed(); });
}

void UIUnlockPrompt::OnDestroy() { world().ClearInstance(this); }  // only clears when it is this one

void UIUnlockPrompt::Show(const std::string& itemId, const std::string& desc, int cost,
                          std::function<void()> onConfirm) {
  // A second Show while the panel is open simply overwrites the earlier offer, including its cost
  // and action.
  if (promptDesc) promptDesc->text = desc;
  currentCost = cost;
  onConfirmCallback = std::move(onConfirm);
  if (promptText) promptText->text = "解锁 " + itemId + " 需要 " + std::to_string(cost) + " 金币";
  if (promptPanel) promptPanel->SetActive(true);
}

bool UIUnlockPrompt::IsOpen() const { return promptPanel && promptPanel->ActiveSelf(); }

void UIUnlockPrompt::OnConfirmPressed() {
  CurrencyManager* currency = world().GetInstance<CurrencyManager>();
  // Payment comes before the action, so nothing is unlocked without it. When it fails, the panel
  // stays open with its offer kept.
  if (!currency || !currency->SpendMoney(currentCost)) {
    if (!currency) world().log().Error("Unlock: no currency manager in the scene");
    if (promptText) promptText->text = "金币不足!";
    return;
  }
  // Held in a local: the action may replace the prompt's callback while it runs.
  const std::function<void()> action = onConfirmCallback;
  if (action) action();
  Close();
}

void UIUnlockPrompt::OnCancelPressed() {
  // Done for every cancelled offer, since the prompt is not told whether the item was a pair of
  // glasses.
  if (CustomizationManager* customization = world().GetInstance<CustomizationManager>())
    customization->LoadGlassesSelection();
  Close();
}

void UIUnlockPrompt::Close() {
  if (promptPanel) promptPanel->SetActive(false);
  currentCost = 0;
  onConfirmCallback = nullptr;
}

}  // namespace soccer
