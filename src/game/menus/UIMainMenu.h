#pragma once

#include "engine/core/Component.h"

namespace soccer {

// The main menu: opens an arena by its build index, or quits.
class UIMainMenu : public Component {
 public:
  void LoadScene(int index);
  void QuitGame();

 protected:
  void OnEnable() override;
};

}  // namespace soccer
