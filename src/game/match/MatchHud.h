#pragma once

#include "engine/math/Color.h"

namespace soccer {

class GameManager;
class GameObject;
class World;

// The in-match head-up display as UI-model objects: score digits, the
// kick-off and notice banners with their animator, ping and room code, the
// team panel with its two buttons and counters, the locked-slot panel, the
// charge and stamina bars, the markers and the two skill buttons; and the
// board in the stadium. Fills the match controller's references and
// returns the HUD root (the game menu's GameUI), under which the
// in-match touch controls also go.
class MatchHud {
 public:
  // A skill button's cooldown label: light green once ready, amber while cooling.
  static constexpr Color kSkillReadyColor{0.45f, 1.0f, 0.55f, 1.0f};
  static constexpr Color kSkillCoolingColor{1.0f, 0.78f, 0.35f, 1.0f};
  // The shade over a cooling skill's face, a child of the button by this name.
  static constexpr const char* kCooldownShade = "CooldownShade";

  static GameObject& Build(World& world, GameManager& gm);
};

}  // namespace soccer
