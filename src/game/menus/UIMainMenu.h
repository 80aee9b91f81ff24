#pragma once

#include "engine/core/Component.h"

namespace soccer {

class Text;

// The main menu: opens an arena by its build index, or quits.
class UIMainMenu : public Component {
 public:
  // What the menu shows of the player's profile (set by its builder; may be null).
  Text* nicknameText = nullptr;
  Text* coinsText = nullptr;

  void LoadScene(int index);
  void QuitGame();

 protected:
  void OnEnable() override;
};

}  // namespace soccer
