#pragma once

namespace soccer {

class CurrencyManager;
class GameObject;
class Text;
class Transform;
class World;

// The balance label in the menu's top corner and the earned-coins notice
// ("已获得 N 金币!" with an OK button), wired to a new CurrencyManager, which
// is then activated (and announces what was earned since the last match).
class CurrencyScreen {
 public:
  struct Built {
    CurrencyManager* manager = nullptr;
    Text* balance = nullptr;
    GameObject* notice = nullptr;
  };

  static Built Build(World& world, Transform& canvas);
};

}  // namespace soccer
