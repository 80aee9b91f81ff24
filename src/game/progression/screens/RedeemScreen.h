#pragma once

namespace soccer {

class GameObject;
class RedeemCodes;
class Transform;
class World;
struct GameSettings;

// The redeem-code screen of the game menu: a field for the code, a button
// that redeems it, and a back button. Built hidden; the game menu opens it.
// The RedeemCodes component sits on an object of its own beside the screen,
// so a download still running when the screen is closed still pays.
class RedeemScreen {
 public:
  struct Built {
    GameObject* root = nullptr;
    RedeemCodes* redeem = nullptr;
  };

  static Built Build(World& world, Transform& canvas, const GameSettings& settings);
};

}  // namespace soccer
