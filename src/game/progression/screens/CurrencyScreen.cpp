/*
 * Creates the balance label and the hidden notice, then a CurrencyManager that receives both. The
 * manager's object is kept inactive until its fields are filled, so it finds them set when it
 * wakes. The notice is added to the canvas after the label and covers it when shown.
 */
#include "game/progression/screens/CurrencyScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "game/progression/CurrencyManager.h"

namespace soccer {

CurrencyScreen::Built CurrencyScreen::Build(World& world, Transform& canvas) {
  Built built;

  Text& balance = UiBuilder::AddText(canvas, "Coins", "", {}, {220.0f, 36.0f}, Theme::kBodySize + 4);
  // Pinned to the top-right corner whatever the screen's shape.
  UiBuilder::Pin(balance.rectTransform(), {1.0f, 1.0f}, {-Theme::kMargin, -Theme::kMargin * 0.66f});
  balance.alignment = TextAnchor::MiddleRight;
  balance.color = Theme::kAccent;
  balance.fontStyle = FontStyle::Bold;
  // Taps in this corner pass through the label to whatever lies below.
  balance.raycastTarget = false;
  built.balance = &balance;

  // The notice: a dimmed screen that swallows taps, a box, the text, OK.
  Image& notice = UiBuilder::AddImage(canvas, "EarnedPrompt", {}, {}, Theme::kBackdrop);
  UiBuilder::Stretch(notice.rectTransform());
  notice.gameObject().SetActive(false);
  built.notice = &notice.gameObject();
  // Added before the text and the button, so it is drawn behind them.
  UiBuilder::AddImage(notice.transform(), "Box", {}, {420.0f, 200.0f}, Theme::kPanel, Theme::kPanelSprite);
  Text& earned = UiBuilder::AddText(notice.transform(), "Earned", "", {0.0f, 30.0f}, {400.0f, 60.0f}, 26);
  earned.alignment = TextAnchor::MiddleCenter;
  earned.color = Theme::kAccent;
  Button& ok = UiBuilder::AddButton(notice.transform(), "OK", "好的", {0.0f, -50.0f}, {140.0f, 44.0f});

  GameObject& managerObject = world.CreateObject("CurrencyManager");
  managerObject.SetActive(false);
  CurrencyManager& manager = managerObject.AddComponent<CurrencyManager>();
  manager.moneyText = &balance;
  manager.EarnedPrompt = &notice.gameObject();
  manager.earned = &earned;
  // OK only hides the notice; the balance is untouched. The lambda copies the object's address,
  // because the local names end with Build.
  ok.onClick.AddListener(manager, [prompt = &notice.gameObject()] { prompt->SetActive(false); });
  built.manager = &manager;
  managerObject.SetActive(true);
  return built;
}

}  // namespace soccer
