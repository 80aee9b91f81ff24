#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace soccer {

class MeshRenderer;

// The footballer's body renderers by material slot, as the template built
// them: the skin, the kit and the dark kit (shorts) that Customize colours.
class PlayerLooks : public Component {
 public:
  std::vector<MeshRenderer*> skin;
  std::vector<MeshRenderer*> kit;
  std::vector<MeshRenderer*> darkKit;
};

}  // namespace soccer
