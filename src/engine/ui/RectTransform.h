#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Rect.h"

namespace soccer {

class GameObject;

// The rectangle of a UI element, laid out inside its parent's rectangle.
//
// The anchors are two points in the parent's rectangle (0 … 1 on each axis);
// the element's pivot sits at anchoredPosition from the anchor reference
// point (the point between the two anchors given by the pivot), and its size
// is the distance between the anchors plus sizeDelta. With both anchors at
// the same point the size is just sizeDelta.
//
// The object's Transform stays the one truth for where the element is: the
// local position is the pivot in the parent's space, the local scale scales
// the rectangle about its pivot, and the world position of an element on a
// screen-space canvas is its pivot in screen pixels. Changing anchors,
// pivot or size keeps the anchored position, and when a parent's rectangle
// changes (a new screen size, say) every child keeps its anchored position
// and size delta, so it stays pinned to its anchors.
//
// Every UI element has one: RectTransform::Of(object) finds or adds it.
class RectTransform : public Component {
 public:
  static RectTransform& Of(GameObject& object);

  const Vector2& AnchorMin() const { return anchorMin_; }
  const Vector2& AnchorMax() const { return anchorMax_; }
  const Vector2& Pivot() const { return pivot_; }
  const Vector2& SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  void SetAnchors(const Vector2& min, const Vector2& max);
  void SetPivot(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
  // Sets sizeDelta so that the rectangle has this size with the current anchors.
  void SetSize(const Vector2& size);

  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(const Vector2& p);

  // The rectangle in this object's own space, relative to the pivot
  // (a 100 × 50 element with a centred pivot is (-50, -25, 100, 50)).
  Rect LocalRect() const;
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> WorldCorners() const;
  // The bounds of the world corners in x and y: on a screen-space canvas,
  // the screen pixels the element covers (origin bottom-left, y up).
  Rect ScreenRect() const;

 private:
  template <class Change>
  void ChangeLayout(Change change);
  Rect ParentRect() const;
  Rect LocalRectIn(const Rect& parent) const;
  Vector2 AnchorReference(const Rect& parent) const;
  void ParentRectChanged(const Rect& before, const Rect& after);
  void ChildrenFollow(const Rect& before, const Rect& after);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace soccer
