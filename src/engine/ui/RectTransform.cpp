/*
 * Computes a UI element's rectangle from its parent's rectangle, its anchors, pivot and size
 * delta, and writes the resulting pivot position into the Transform. The anchored position is not
 * stored but derived from the local position when needed. Each layout setter therefore goes
 * through ChangeLayout, which reads it before the change and restores it after. When the rectangle
 * changes, the children are moved the same way, down the tree.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace soccer {

RectTransform& RectTransform::Of(GameObject& object) {
  if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

Rect RectTransform::ParentRect() const {
  // A root element (a canvas) has nothing to be laid out in: its anchors
  // then meet at its parent's origin and only sizeDelta sizes it.
  const Transform* parent = transform().Parent();
  if (!parent) return {};
  const RectTransform* p = parent->gameObject().GetComponent<RectTransform>();
  return p ? p->LocalRect() : Rect{};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // The pivot picks the point between the anchors: with anchors at 0 and 1 and a pivot of 0.25, it
  // lies a quarter of the way across the parent.
  const Vector2 point = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return parent.Min() + Vector2::Scale(parent.Size(), point);
}

Rect RectTransform::LocalRectIn(const Rect& parent) const {
  // In a parent 200 wide, anchors at 0 and 1 with a size delta of -20 give a width of 180; a
  // centred pivot then puts x at -90.
  const Vector2 size = Vector2::Scale(parent.Size(), anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::LocalRect() const { return LocalRectIn(ParentRect()); }

Vector2 RectTransform::AnchoredPosition() const {
  const Vector3& p = transform().LocalPosition();
  return Vector2{p.x, p.y} - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(const Vector2& ap) {
  const Vector2 p = AnchorReference(ParentRect()) + ap;
  // Layout is two-dimensional, so the depth stays as it was.
  transform().SetLocalPosition({p.x, p.y, transform().LocalPosition().z});
}

template <class Change>
void RectTransform::ChangeLayout(Change change) {
  const Rect parent = ParentRect();
  // Has to be read before the change, since the reference point depends on the anchors and pivot.
  // In a parent spanning -100 … 100, moving both anchors from 0.5 to 1 at anchored position 10
  // takes the local x from 10 to 110.
  const Vector2 ap = AnchoredPosition();
  const Rect before = LocalRectIn(parent);
  change();
  SetAnchoredPosition(ap);
  const Rect after = LocalRectIn(parent);
  // Children depend on this rectangle alone, in local space, so if it is unchanged they need no
  // update.
  if (after != before) ChildrenFollow(before, after);
}

void RectTransform::ChildrenFollow(const Rect& before, const Rect& after) {
  for (Transform* child : transform().Children())
    if (RectTransform* rt = child->gameObject().GetComponent<RectTransform>()) rt->ParentRectChanged(before, after);
}

void RectTransform::ParentRectChanged(const Rect& parentBefore, const Rect& parentAfter) {
  const Vector3& lp = transform().LocalPosition();
  // The parent already has its new rectangle here, so AnchoredPosition() would measure from the
  // wrong reference point; the old rectangle is passed in for this.
  const Vector2 ap = Vector2{lp.x, lp.y} - AnchorReference(parentBefore);
  const Rect before = LocalRectIn(parentBefore);
  const Vector2 p = AnchorReference(parentAfter) + ap;
  transform().SetLocalPosition({p.x, p.y, lp.z});
  const Rect after = LocalRectIn(parentAfter);
  // An element whose anchors coincide keeps its size when the parent is resized, so the walk down
  // usually ends there.
  if (after != before) ChildrenFollow(before, after);
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  ChangeLayout([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(const Vector2& v) {
  ChangeLayout([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
  ChangeLayout([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::SetPivot(const Vector2& v) {
  ChangeLayout([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(const Vector2& v) {
  ChangeLayout([&] { sizeDelta_ = v; });
}
void RectTransform::SetSize(const Vector2& size) {
  const Rect parent = ParentRect();
  // For a width of 150 in a parent 200 wide with anchors at 0 and 1, the delta is -50.
  SetSizeDelta(size - Vector2::Scale(parent.Size(), anchorMax_ - anchorMin_));
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
  const Rect r = LocalRect();
  const Transform& t = transform();
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
          t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::ScreenRect() const {
  const std::array<Vector3, 4> c = WorldCorners();
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  // Takes the extremes of all four corners, because rotation or negative scale can make any of
  // them the lowest or highest.
  for (const Vector3& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace soccer
