#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace soccer {

class RectTransform;
class UiSystem;

enum class RenderMode {
  ScreenSpaceOverlay,  // covers the screen; world units are screen pixels
  WorldSpace,          // a rectangle in the 3D world (name labels); sized by its builder
};

enum class CanvasScaleMode {
  ConstantPixelSize,    // scaleFactor as set
  ScaleWithScreenSize,  // referenceResolution scaled to the screen (see CanvasScreenMatch)
};

// How a canvas that scales with the screen meets a screen of another shape.
enum class CanvasScreenMatch {
  // The whole reference rectangle fits inside the safe area, which is the
  // larger way round on the other axis: a layout authored inside the
  // reference is never cut, from 4:3 to phone shapes.
  Expand,
  // Width and height blended by matchWidthOrHeight; parts of the reference
  // may fall off a screen of another shape.
  MatchWidthOrHeight,
};

// The root of a tree of UI elements. A screen-space canvas covers the safe
// area of the screen the UiSystem was given (the whole screen unless the
// platform keeps some of it), divided by its scale factor, so layouts
// authored for a reference resolution keep their proportions on any screen
// and what is anchored to its edges stays clear of notches and rounded corners.
// Canvases draw and take hits in sortingOrder (higher on top), then in the
// order they were created; inside a canvas later siblings are on top.
// A canvas inside another canvas is just part of its parent's tree.
class Canvas : public Component {
 public:
  int sortingOrder = 0;

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  CanvasScaleMode scaleMode() const { return scaleMode_; }
  void SetScaleMode(CanvasScaleMode mode);
  // Used by ConstantPixelSize.
  void SetScaleFactor(float factor);
  // Used by ScaleWithScreenSize. Without a blend the reference fits inside
  // the screen (Expand); with one, 0 fits the width, 1 the height, between blends.
  void SetReferenceResolution(const Vector2& resolution, std::optional<float> matchWidthOrHeight = std::nullopt);
  CanvasScreenMatch screenMatch() const { return screenMatch_; }
  const Vector2& ReferenceResolution() const { return referenceResolution_; }
  // The factor in effect since the last layout (screen pixels per canvas unit).
  float ScaleFactor() const { return appliedScale_; }

  // Not nested in another canvas.
  bool IsRootCanvas() const;
  RectTransform& rectTransform();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  // `area` is the part of the screen (pixels, origin bottom-left) the canvas covers.
  void Layout(const Rect& area);
  void Relayout();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1.0f;
  Vector2 referenceResolution_{1280.0f, 720.0f};
  CanvasScreenMatch screenMatch_ = CanvasScreenMatch::Expand;
  float matchWidthOrHeight_ = 0.5f;
  float appliedScale_ = 1.0f;
};

}  // namespace soccer
