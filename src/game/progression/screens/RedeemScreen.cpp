/*
 * Builds the hidden redeem panel and, beside it on the canvas, the object that carries
 * RedeemCodes. The confirm button passes control to that component, which reads the code from the
 * field it was given; the back button merely hides the panel.
 */
#include "game/progression/screens/RedeemScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "game/progression/RedeemCodes.h"

namespace soccer {

RedeemScreen::Built RedeemScreen::Build(World& world, Transform& canvas, const GameSettings& settings) {
  Built built;
  Image& back = UiBuilder::AddImage(canvas, "RedeemScreen", {}, {}, Theme::kPage);
  UiBuilder::Stretch(back.rectTransform());
  GameObject& root = back.gameObject();
  root.SetActive(false);
  built.root = &root;
  Transform& t = root.transform();

  Text& title = UiBuilder::AddText(t, "Title", "兑换码", {0.0f, 120.0f}, {400.0f, 50.0f}, Theme::kHeadingSize);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Theme::kInk;
  title.fontStyle = FontStyle::Bold;
  InputField& code = UiBuilder::AddInputField(t, "RedeemCodeInput", "输入兑换码", {0.0f, 40.0f}, {360.0f, 50.0f});
  code.characterLimit = static_cast<int>(RedeemCodes::kMaxCodeBytes);
  Button& redeem = UiBuilder::AddButton(t, "RedeemConfirm", "兑换", {0.0f, -40.0f}, {200.0f, 50.0f});
  Button& close = UiBuilder::AddButton(t, "Back", "返回", {}, Theme::kCornerButton);
  // Anchored to the top left corner, (0, 1). The y axis points up, so the margin is added to x and
  // subtracted from y to move the button inwards.
  UiBuilder::Pin(close.rectTransform(), {0.0f, 1.0f}, {Theme::kMargin, -Theme::kMargin});
  if (Image* face = close.GetComponent<Image>()) face->color = Theme::kButtonQuiet;

  GameObject& holder = world.CreateObject("RedeemCodes", &canvas);
  RedeemCodes& codes = holder.AddComponent<RedeemCodes>();
  // The settings and the input field are both in place before the confirm button is connected, so
  // a click can't reach a component that is half set up.
  codes.Configure(settings);
  codes.inputFieldCode = &code;
  built.redeem = &codes;
  redeem.onClick.AddListener(codes, [&codes] { codes.InputFieldConfirm(); });
  // Nothing is cancelled or cleared on closing: text typed into the field is still there when the
  // screen opens again.
  close.onClick.AddListener(codes, [&root] { root.SetActive(false); });
  return built;
}

}  // namespace soccer
