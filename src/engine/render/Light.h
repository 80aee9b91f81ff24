#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace soccer {

enum class LightType { Directional, Point };

// A light at its object's Transform. A directional light shines along the
// object's forward axis; a point light fades out at `range` metres. The
// renderer uses the brightest directional light (the only one that casts
// shadows) and the nearest few point lights.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;  // point lights only
  bool shadows = true;
};

}  // namespace soccer
