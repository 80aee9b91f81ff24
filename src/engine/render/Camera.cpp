#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/World.h"

namespace soccer {

Camera* Camera::Main(const World& world) {
  // Asked for several times a frame: no list is made.
  Camera* tagged = nullptr;
  Camera* lowest = nullptr;
  world.ForEachObjectOfType<Camera>([&](Camera* c) {
    if (!tagged && c->gameObject().tag == kMainCameraTag) tagged = c;
    if (!lowest || c->depth < lowest->depth) lowest = c;
  });
  return tagged ? tagged : lowest;
}

void Camera::SetPixelSize(float width, float height) {
  if (width > 0.0f && height > 0.0f) {
    pixelWidth_ = width;
    pixelHeight_ = height;
  }
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = transform();
  return Matrix4x4::View(t.Position(), t.Rotation());
}

Matrix4x4 Camera::ProjectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
  // The projection's x and y scale, applied by hand so that points behind
  // the camera keep a finite (mirrored) position instead of a divide by 0.
  const float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float z = std::fabs(view.z) > 1e-6f ? view.z : 1e-6f;
  const float ndcX = view.x * f / Aspect() / z;
  const float ndcY = view.y * f / z;
  return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * pixelWidth_, v.y * pixelHeight_, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float ndcX = screen.x / pixelWidth_ * 2.0f - 1.0f;
  const float ndcY = screen.y / pixelHeight_ * 2.0f - 1.0f;
  const Vector3 view{ndcX * Aspect() / f * screen.z, ndcY / f * screen.z, screen.z};
  const Transform& t = transform();
  return t.Position() + t.Rotation() * view;
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  // Starts on the near plane: nothing closer than that is ever drawn.
  const Vector3 eye = transform().Position();
  const Vector3 through = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
  return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane}), (through - eye).Normalized()};
}

}  // namespace soccer
