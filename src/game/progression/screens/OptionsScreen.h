#pragma once

namespace soccer {

class GameObject;
class Options;
class Transform;
class World;
struct GameSettings;

// The options screen as UI-model objects: the two sensitivity fields, the
// resolution drop-down (the three resolutions), the shadows toggle, a back
// button and the review request panel, wired to an Options component on the
// screen's root. The screen is built hidden; the game menu opens it, and its
// first opening runs the screen's start (defaults, stored settings, review).
class OptionsScreen {
 public:
  struct Built {
    Options* options = nullptr;
    GameObject* root = nullptr;
  };

  static Built Build(World& world, Transform& canvas, const GameSettings& settings);
};

}  // namespace soccer
