#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/Ray.h"

namespace soccer {

class World;

// A perspective view from its object's Transform (looking along its forward
// axis). The client draws the World through the main camera; game code uses
// the helpers to turn world points into screen points and back.
//
// Screen points are in pixels with the origin at the bottom-left corner and
// y up; the z of a screen point is the distance in metres along the camera's
// forward axis. The pixel size is the drawable's, set by the client each
// frame (1280 × 720 until then, which is what headless runs see).
class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Cameras with a larger depth draw later (on top).
  float depth = 0.0f;

  // The first active, enabled camera whose object is tagged "MainCamera"; if
  // none is tagged, the active camera with the lowest depth; else null.
  static Camera* Main(const World& world);

  float PixelWidth() const { return pixelWidth_; }
  float PixelHeight() const { return pixelHeight_; }
  float Aspect() const { return pixelWidth_ / pixelHeight_; }
  // Non-positive sizes are ignored (a minimised window reports 0 × 0).
  void SetPixelSize(float width, float height);

  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;
  Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

  // x, y in pixels; z = distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // x, y in 0 … 1 across the view; z as above.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // The world point at screen (x, y) that lies screen.z metres in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // From the near plane through the screen point, away from the camera.
  Ray ScreenPointToRay(const Vector2& screen) const;

 private:
  float pixelWidth_ = 1280.0f;
  float pixelHeight_ = 720.0f;
};

}  // namespace soccer
