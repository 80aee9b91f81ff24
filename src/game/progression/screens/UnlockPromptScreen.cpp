/*
 * Builds the confirmation panel under a stretched root and attaches the UIUnlockPrompt that drives
 * it. The component sits on the root and the visible part is a child, so the panel can be hidden
 * without switching the component off. Build hands over the texts and buttons and adds no click
 * listeners itself.
 */
#include "game/progression/screens/UnlockPromptScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "game/progression/UIUnlockPrompt.h"

namespace soccer {

UIUnlockPrompt& UnlockPromptScreen::Build(World& /*world*/, Transform& canvas) {
  RectTransform& rootRect = UiBuilder::AddRect(canvas, "UnlockPrompt", {}, {});
  UiBuilder::Stretch(rootRect);
  // The root stays inactive until the component has its pointers, so its start-up callbacks don't
  // run against null fields.
  rootRect.gameObject().SetActive(false);

  Image& panel = UiBuilder::AddImage(rootRect.transform(), "Panel", {}, {}, Theme::kBackdrop);
  UiBuilder::Stretch(panel.rectTransform());
  // Added before the texts and buttons, because later siblings are drawn on top of it.
  UiBuilder::AddImage(panel.transform(), "Box", {}, {460.0f, 240.0f}, Theme::kPanel, Theme::kPanelSprite);
  // Both texts start empty; the wording depends on the item and is set through the pointers given
  // to the prompt.
  Text& text = UiBuilder::AddText(panel.transform(), "Text", "", {0.0f, 60.0f}, {420.0f, 50.0f}, 22);
  text.alignment = TextAnchor::MiddleCenter;
  text.color = Theme::kInk;
  Text& desc = UiBuilder::AddText(panel.transform(), "Description", "", {0.0f, 5.0f}, {420.0f, 50.0f}, 16);
  desc.alignment = TextAnchor::MiddleCenter;
  desc.color = Theme::kInkDim;
  Button& confirm = UiBuilder::AddButton(panel.transform(), "Confirm", "确认", {-90.0f, -70.0f}, {150.0f, 44.0f});
  Button& cancel = UiBuilder::AddButton(panel.transform(), "Cancel", "取消", {90.0f, -70.0f}, {150.0f, 44.0f});
  if (Image* face = confirm.GetComponent<Image>()) face->color = Theme::kButtonPrimary;
  if (Image* face = cancel.GetComponent<Image>()) face->color = Theme::kButtonQuiet;

  UIUnlockPrompt& prompt = rootRect.gameObject().AddComponent<UIUnlockPrompt>();
  prompt.promptPanel = &panel.gameObject();
  prompt.promptText = &text;
  prompt.promptDesc = &desc;
  prompt.confirmButton = &confirm;
  prompt.cancelButton = &cancel;
  // Must follow the assignments above: this is what wakes the component.
  rootRect.gameObject().SetActive(true);
  return prompt;
}

}  // namespace soccer
