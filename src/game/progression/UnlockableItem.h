#pragma once

#include <string>

#include "engine/core/Component.h"

namespace soccer {

class GameObject;
class Text;
class Toggle;

// Sits on a toggle of the customization menu that must be bought before it
// can be chosen. Until its id is in the unlocked set, a padlock overlay
// covers the toggle; tapping it previews the item where possible and opens
// the unlock prompt; confirming pays and removes the overlay for good. The
// toggle is not switched on by the purchase: the player picks it with
// another tap.
class UnlockableItem : public Component {
 public:
  bool isCelebration = false;
  bool isGlasses = false;
  // Shown in the prompt and stored; for celebrations and glasses an empty id
  // becomes the toggle's label text.
  std::string itemId;
  std::string description;
  int unlockCost = 100;
  std::string lockSprite = "padlock";
  GameObject* lockOverlay = nullptr;  // made on the first frame when not given
  Toggle* toggle = nullptr;           // the toggle on the same object (runtime)

  bool IsUnlocked() const;

 protected:
  void Start() override;

 private:
  void CreateLockOverlay();
  void PromptUnlock();
  void OnUnlockConfirmed();
  void ShowLocked(bool locked);

  Text* label_ = nullptr;
  bool labelWasTarget_ = true;
};

}  // namespace soccer
