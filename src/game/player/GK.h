#pragma once

#include <string_view>

#include "engine/core/Component.h"

namespace soccer {

class Camera;
class Material;
class Transform;

// A goalkeeper-area marker that fades out as the camera comes near, so the
// keeper standing on it is not looking through it: its material's
// "_TintColor" alpha is the camera's distance to refPos over fadeDistance,
// clamped to 0 … 1, each frame.
class GK : public Component {
 public:
  static constexpr std::string_view kTintColor = "_TintColor";

  float fadeDistance = 10.0f;
  Transform* refPos = nullptr;

  // Found at creation: the main camera and the marker mesh's material.
  Camera* cam = nullptr;
  Material* mat = nullptr;

  // The alpha for a camera `distance` away.
  float AlphaAt(float distance) const;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace soccer
