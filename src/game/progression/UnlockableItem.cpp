#include "game/progression/UnlockableItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/UIUnlockPrompt.h"
#include "game/progression/UnlockedItems.h"

namespace soccer {

namespace {
constexpr float kOverlayScale = 1.3f;
}  // namespace

bool UnlockableItem::IsUnlocked() const { return world().Service<UnlockedItems>().Contains(itemId); }

void UnlockableItem::Start() {
  toggle = GetComponent<Toggle>();
  if (!lockOverlay) CreateLockOverlay();
  UnlockedItems& unlocked = world().Service<UnlockedItems>();  // loads the set on first use
  label_ = gameObject().GetComponentInChildren<Text>(true);
  if (label_) {
    labelWasTarget_ = label_->raycastTarget;
    if ((isCelebration || isGlasses) && itemId.empty()) itemId = label_->text;
  }
  const bool isUnlocked = unlocked.Contains(itemId);
  world().log().Info("Item " + itemId + (isUnlocked ? " unlocked" : " locked"));
  ShowLocked(!isUnlocked);
}

void UnlockableItem::ShowLocked(bool locked) {
  if (lockOverlay) lockOverlay->SetActive(locked);
  // A tap on the label would reach the toggle beside the padlock and pick an
  // item that was never paid for, so the label takes no taps while locked.
  // Celebration and glasses labels never take taps: their toggles are picked
  // by the box alone.
  if (label_) label_->raycastTarget = !locked && labelWasTarget_ && !isCelebration && !isGlasses;
}

void UnlockableItem::CreateLockOverlay() {
  // A copy of the toggle's "Background" rectangle, added as the last child so
  // it is drawn (and hit) above the toggle's own children.
  Transform* background = transform().Find("Background");
  if (!background) world().log().Warning("UnlockableItem: toggle has no \"Background\" child; the lock covers the toggle");
  GameObject& overlay = world().CreateObject("Lock", &transform());
  RectTransform& rect = RectTransform::Of(overlay);
  const RectTransform& source = RectTransform::Of(background ? background->gameObject() : gameObject());
  if (background) {
    rect.SetAnchors(source.AnchorMin(), source.AnchorMax());
    rect.SetPivot(source.Pivot());
    rect.SetSizeDelta(source.SizeDelta());
    rect.SetAnchoredPosition(source.AnchoredPosition());
  } else {
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
  }
  Image& image = overlay.AddComponent<Image>();
  image.color = {1.0f, 1.0f, 1.0f, 1.0f};
  image.raycastTarget = true;
  image.sprite = lockSprite;
  Button& button = overlay.AddComponent<Button>();
  button.onClick.AddListener(*this, [this] { PromptUnlock(); });
  overlay.transform().SetLocalScale({kOverlayScale, kOverlayScale, kOverlayScale});
  lockOverlay = &overlay;
}

void UnlockableItem::PromptUnlock() {
  CustomizationManager* customization = world().GetInstance<CustomizationManager>();
  if (customization && isCelebration) customization->PreviewAnimsToggle(toggle);
  if (customization && isGlasses) customization->PreviewGlassesToggle(toggle);
  UIUnlockPrompt* prompt = world().GetInstance<UIUnlockPrompt>();
  if (!prompt) {
    world().log().Error("UnlockableItem: no unlock prompt in the scene");
    return;
  }
  // The prompt may outlive this item (a scene change while it is open): find
  // the item again by its object instead of keeping a pointer.
  World* w = &world();
  const ObjectId id = gameObject().Id();
  prompt->Show(itemId, description, unlockCost, [w, id] {
    if (GameObject* object = w->FindById(id))
      if (auto* item = object->GetComponent<UnlockableItem>()) item->OnUnlockConfirmed();
  });
}

void UnlockableItem::OnUnlockConfirmed() {
  world().Service<UnlockedItems>().Add(itemId);
  // Every toggle selling the same id is bought with it.
  for (UnlockableItem* item : world().FindObjectsOfType<UnlockableItem>(true))
    if (item->itemId == itemId) item->ShowLocked(false);
}

}  // namespace soccer
