/*
 * Lays out a root screen-space canvas: picks a scale for the given screen area, sizes the
 * rectangle in canvas units and places its transform so that one world unit is one screen pixel.
 * Enabling registers the canvas with the world's UiSystem and disabling takes it out. The setters
 * store their value and then run the same layout on the system's current safe area.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

RectTransform& Canvas::rectTransform() { return RectTransform::Of(gameObject()); }

bool Canvas::IsRootCanvas() const {
  const Transform* parent = transform().Parent();
  // The search starts at the parent, so this canvas cannot find itself.
  return !parent || !parent->gameObject().GetComponentInParent<Canvas>();
}

void Canvas::Awake() { rectTransform(); }

void Canvas::OnEnable() { world().Service<UiSystem>().RegisterCanvas(*this); }

void Canvas::OnDisable() {
  // Unlike OnEnable, this accepts a world that has no UiSystem.
  if (UiSystem* ui = world().FindService<UiSystem>()) ui->UnregisterCanvas(*this);
}

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  Relayout();
}
void Canvas::SetScaleMode(CanvasScaleMode mode) {
  scaleMode_ = mode;
  Relayout();
}
void Canvas::SetScaleFactor(float factor) {
  scaleFactor_ = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
  Relayout();
}
void Canvas::SetReferenceResolution(const Vector2& resolution, std::optional<float> matchWidthOrHeight) {
  // A zero, negative or non-finite size keeps the previous reference, so Layout never divides by
  // zero. The match mode below is still updated.
  if (resolution.x > 0.0f && resolution.y > 0.0f && std::isfinite(resolution.x) && std::isfinite(resolution.y))
    referenceResolution_ = resolution;
  screenMatch_ = matchWidthOrHeight ? CanvasScreenMatch::MatchWidthOrHeight : CanvasScreenMatch::Expand;
  if (matchWidthOrHeight)
    matchWidthOrHeight_ = std::isfinite(*matchWidthOrHeight) ? Mathf::Clamp01(*matchWidthOrHeight) : 0.5f;
  Relayout();
}

void Canvas::Relayout() {
  if (UiSystem* ui = world().FindService<UiSystem>()) Layout(ui->SafeArea());
}

void Canvas::Layout(const Rect& area) {
  if (renderMode_ != RenderMode::ScreenSpaceOverlay || !IsRootCanvas()) return;
  const Vector2 screen = area.Size();
  float scale = scaleFactor_;
  if (scaleMode_ == CanvasScaleMode::ScaleWithScreenSize && screenMatch_ == CanvasScreenMatch::Expand) {
    // The smaller ratio wins: 1024 × 768 against 1280 × 720 gives min(0.8, 1.07) = 0.8, and the
    // canvas becomes 1280 × 960 units.
    scale = std::min(screen.x / referenceResolution_.x, screen.y / referenceResolution_.y);
  } else if (scaleMode_ == CanvasScaleMode::ScaleWithScreenSize) {
    // Blend in log space, so a screen twice as wide and half as tall is the
    // same distance from the reference both ways.
    const float logW = std::log2(screen.x / referenceResolution_.x);
    const float logH = std::log2(screen.y / referenceResolution_.y);
    // With ratios 2 and 0.5 the logs are 1 and -1; a match of 0.5 gives 0, so the scale is 1.
    scale = std::exp2(logW + (logH - logW) * matchWidthOrHeight_);
  }
  // An area of zero width or height ends up here, as its scale comes out as 0 or not a number.
  if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
  appliedScale_ = scale;

  RectTransform& rt = rectTransform();
  // The position set below is where the pivot goes, so the pivot has to be the middle for the
  // canvas to fill the area.
  rt.SetPivot({0.5f, 0.5f});
  rt.SetSizeDelta(screen / scale);
  // Screen pixels are world units: the canvas's centre sits at the area's
  // centre, unrotated, whatever object it hangs under.
  Transform& t = transform();
  const Vector2 centre = area.Center();
  t.SetPosition({centre.x, centre.y, 0.0f});
  t.SetRotation(Quaternion::Identity());
  // Divides out the scale inherited from the parent: 1.5 under a parent scaled by 2 is stored as
  // 0.75. An axis the parent scales by 0 keeps the undivided value.
  const Vector3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vector3::One();
  const auto divide = [](float s, float by) { return by != 0.0f ? s / by : s; };
  t.SetLocalScale({divide(scale, parentScale.x), divide(scale, parentScale.y), divide(scale, parentScale.z)});
}

}  // namespace soccer
