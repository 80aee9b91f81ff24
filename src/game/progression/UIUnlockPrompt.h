#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace soccer {

class Button;
class GameObject;
class Text;

// The one confirmation prompt for buying a locked item: "解锁 <item> 需要
// <cost> 金币", confirm pays through the currency manager and runs the
// item's action, cancel puts a previewed pair of glasses back.
// Build it on an inactive object, set the references, then activate it.
class UIUnlockPrompt : public Component {
 public:
  static UIUnlockPrompt* Instance();

  GameObject* promptPanel = nullptr;
  Text* promptText = nullptr;
  Text* promptDesc = nullptr;
  Button* confirmButton = nullptr;
  Button* cancelButton = nullptr;
  int currentCost = 0;
  std::function<void()> onConfirmCallback;

  void Show(const std::string& itemId, const std::string& desc, int cost, std::function<void()> onConfirm);
  bool IsOpen() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnConfirmPressed();
  void OnCancelPressed();
  void Close();
};

}  // namespace soccer
