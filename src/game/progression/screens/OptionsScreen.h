#pragma once

namespace soccer {

class GameObject;
class Options;
class Transform;
class World;
struct GameSettings;

// The options screen as UI-model objects: the two sensitivity fields, the
// resolution drop-down (the three resolutions), the shadows toggle, the music
// and effects volume sliders, what each pad button does, and a back
// button, wired to an Options component on an object of its own beside the
// screen, with the review request panel. The screen is built hidden and the
// game menu opens it; the component starts with the scene, so the defaults,
// the stored settings and the review request hold from the first frame.
class OptionsScreen {
 public:
  struct Built {
    Options* options = nullptr;
    GameObject* root = nullptr;
  };

  static Built Build(World& world, Transform& canvas, const GameSettings& settings);
};

}  // namespace soccer
