#pragma once

#include "engine/core/Component.h"

namespace soccer {

// The ears of the World: 3D sources are heard from this object's position
// and orientation. The first active listener counts.
class AudioListener : public Component {
 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace soccer
