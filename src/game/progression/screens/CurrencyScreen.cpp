#include "game/progression/screens/CurrencyScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/progression/CurrencyManager.h"

namespace soccer {

CurrencyScreen::Built CurrencyScreen::Build(World& world, Transform& canvas) {
  Built built;

  Text& balance = UiBuilder::AddText(canvas, "Coins", "", {}, {220.0f, 36.0f}, 20);
  // Pinned to the top-right corner whatever the screen's shape.
  balance.rectTransform().SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  balance.rectTransform().SetPivot({1.0f, 1.0f});
  balance.rectTransform().SetAnchoredPosition({-20.0f, -16.0f});
  balance.alignment = TextAnchor::MiddleRight;
  balance.color = {1.0f, 0.85f, 0.2f, 1.0f};
  balance.raycastTarget = false;
  built.balance = &balance;

  // The notice: a dimmed screen that swallows taps, a box, the text, OK.
  Image& notice = UiBuilder::AddImage(canvas, "EarnedPrompt", {}, {}, {0.0f, 0.0f, 0.0f, 0.6f});
  UiBuilder::Stretch(notice.rectTransform());
  notice.gameObject().SetActive(false);
  built.notice = &notice.gameObject();
  UiBuilder::AddImage(notice.transform(), "Box", {}, {420.0f, 200.0f}, {0.1f, 0.12f, 0.18f, 1.0f});
  Text& earned = UiBuilder::AddText(notice.transform(), "Earned", "", {0.0f, 30.0f}, {400.0f, 60.0f}, 26);
  earned.alignment = TextAnchor::MiddleCenter;
  earned.color = {1.0f, 0.85f, 0.2f, 1.0f};
  Button& ok = UiBuilder::AddButton(notice.transform(), "OK", "好的", {0.0f, -50.0f}, {140.0f, 44.0f});

  GameObject& managerObject = world.CreateObject("CurrencyManager");
  managerObject.SetActive(false);
  CurrencyManager& manager = managerObject.AddComponent<CurrencyManager>();
  manager.moneyText = &balance;
  manager.EarnedPrompt = &notice.gameObject();
  manager.earned = &earned;
  ok.onClick.AddListener(manager, [prompt = &notice.gameObject()] { prompt->SetActive(false); });
  built.manager = &manager;
  managerObject.SetActive(true);
  return built;
}

}  // namespace soccer
