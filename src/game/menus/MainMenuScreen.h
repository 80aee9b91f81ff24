#pragma once

namespace soccer {

class UIMainMenu;
class World;
struct ArenaData;

// Scene 0: the main menu. The arena's stadium stands behind it with the
// camera drifting round the pitch (none without arena data); over it the
// title, the three buttons (single-player arena, online arena, quit), the
// player's nickname in the top-left corner, the coins in the top-right
// and the version underneath.
class MainMenuScreen {
 public:
  static UIMainMenu& Build(World& world, const ArenaData* arena);
};

}  // namespace soccer
