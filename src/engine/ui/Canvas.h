#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace soccer {

class RectTransform;
class UiSystem;

enum class RenderMode {
  ScreenSpaceOverlay,  // covers the screen; world units are screen pixels
  WorldSpace,          // a rectangle in the 3D world (name labels); sized by its builder
};

enum class CanvasScaleMode {
  ConstantPixelSize,    // scaleFactor as set
  ScaleWithScreenSize,  // referenceResolution fits the screen, blending width and height
};

// The root of a tree of UI elements. A screen-space canvas is sized to the
// screen the UiSystem was given, divided by its scale factor, so layouts
// authored for a reference resolution keep their proportions on any screen.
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
  // Used by ScaleWithScreenSize: 0 fits the width, 1 the height, between blends.
  void SetReferenceResolution(const Vector2& resolution, float matchWidthOrHeight = 0.5f);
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
  void Layout(const Vector2& screenSize);
  void Relayout();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1.0f;
  Vector2 referenceResolution_{1280.0f, 720.0f};
  float matchWidthOrHeight_ = 0.5f;
  float appliedScale_ = 1.0f;
};

}  // namespace soccer
