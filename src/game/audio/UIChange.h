#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace soccer {

class GameObject;

// Bound to a menu button that switches pages: hides every old page, then
// shows every new one (so a page in both lists ends up shown).
class UIChange : public Component {
 public:
  std::vector<GameObject*> OldUI;
  std::vector<GameObject*> NewUI;

  void UIchange();
};

}  // namespace soccer
