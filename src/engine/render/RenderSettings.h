#pragma once

#include "engine/math/Color.h"

namespace soccer {

class World;

// How one World is lit. A per-World service: world.Service<RenderSettings>().
// Whether shadows are drawn at all is the quality level's say
// (QualitySettings), which the options screen picks.
struct RenderSettings {
  explicit RenderSettings(World&) {}

  float shadowDistance = 60.0f;  // metres from the camera that the shadow map covers
  float shadowStrength = 0.6f;   // 0 = no darkening, 1 = black shadows
  Color ambientLight{0.42f, 0.45f, 0.52f, 1.0f};
};

}  // namespace soccer
