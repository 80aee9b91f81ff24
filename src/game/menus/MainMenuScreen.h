#pragma once

namespace soccer {

class UIMainMenu;
class World;

// Scene 0: the main menu with its three buttons (single-player arena,
// online arena, quit).
class MainMenuScreen {
 public:
  static UIMainMenu& Build(World& world);
};

}  // namespace soccer
