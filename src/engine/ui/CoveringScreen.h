#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace soccer {

// A screen that stands in for others while it is shown: the objects it
// covers are hidden when its object shows and come back when it hides, so a
// screen with see-through parts (a preview model between two panels, say)
// never shows the menu that opened it through them. Only objects that were
// shown when it opened are brought back.
class CoveringScreen : public Component {
 public:
  std::vector<ObjectId> covers;  // by id: a covered object may go first

  void Cover(GameObject& object) { covers.push_back(object.Id()); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<ObjectId> hidden_;
};

}  // namespace soccer
