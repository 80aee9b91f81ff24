#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace soccer {

namespace {

// Pointers held down at once; ids beyond this are a feeder's bug, not fingers.
constexpr size_t kMaxPointers = 32;
// Click(point) uses its own pointer, so it never disturbs the mouse's.
constexpr int kClickPointer = -2;

// Inside (or on the edge of) the quad the four corners span in x and y,
// whichever way round they wind; a quad squashed to a line holds nothing.
bool QuadContains(const std::array<Vector3, 4>& c, const Vector2& p) {
  const auto cross = [](const Vector3& a, const Vector3& b, const Vector2& q) {
    return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  };
  const float area = (c[2].x - c[0].x) * (c[3].y - c[1].y) - (c[2].y - c[0].y) * (c[3].x - c[1].x);
  if (area == 0.0f || !std::isfinite(area)) return false;
  bool anyPositive = false, anyNegative = false;
  for (size_t i = 0; i < 4; ++i) {
    const float s = cross(c[i], c[(i + 1) % 4], p);
    anyPositive = anyPositive || s > 0.0f;
    anyNegative = anyNegative || s < 0.0f;
  }
  return !(anyPositive && anyNegative);
}

const Canvas* RootCanvasOf(const Transform& t) {
  const Canvas* root = nullptr;
  for (const Transform* p = &t; p; p = p->Parent())
    if (const Canvas* c = p->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

bool OnWorldSpaceCanvas(const RectTransform& rect) {
  const Canvas* canvas = RootCanvasOf(rect.transform());
  return canvas && canvas->renderMode() == RenderMode::WorldSpace;
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {}

void UiSystem::SetScreenSize(const Vector2& size) {
  if (!(size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y))) {
    world_.log().Warning("UiSystem: ignored screen size " + std::to_string(size.x) + " x " + std::to_string(size.y));
    return;
  }
  screenSize_ = size;
  for (Canvas* c : canvases_) c->Layout(SafeArea());
}

void UiSystem::SetSafeInsets(const SafeInsets& insets) {
  const auto sane = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
  insets_ = {sane(insets.left), sane(insets.right), sane(insets.top), sane(insets.bottom)};
  for (Canvas* c : canvases_) c->Layout(SafeArea());
}

Rect UiSystem::SafeArea() const {
  Rect area{0.0f, 0.0f, screenSize_.x, screenSize_.y};
  // A canvas squeezed to a sliver would be unreadable and divide by almost
  // nothing; such insets are someone's mistake, not a screen's shape.
  const float minimum = 0.1f;
  if (screenSize_.x - insets_.left - insets_.right >= minimum * screenSize_.x) {
    area.x = insets_.left;
    area.width = screenSize_.x - insets_.left - insets_.right;
  }
  if (screenSize_.y - insets_.top - insets_.bottom >= minimum * screenSize_.y) {
    area.y = insets_.bottom;
    area.height = screenSize_.y - insets_.top - insets_.bottom;
  }
  return area;
}

void UiSystem::RegisterCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
  canvas.Layout(SafeArea());
}

void UiSystem::UnregisterCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

void UiSystem::RootCanvasesInOrder(std::vector<Canvas*>& roots) const {
  roots.clear();
  for (Canvas* c : canvases_)
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
  // Ids are unique, so this order is total and a plain sort (which needs no
  // buffer) gives the same as a stable one.
  std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->gameObject().Id() < b->gameObject().Id();
  });
}

// Visits every active object under the root canvases, back to front (parents
// before children, earlier siblings before later ones), with the canvas-group
// state that applies to it.
template <class Visit>
void UiSystem::Walk(Visit&& visit, int aboveSortingOrder) const {
  std::vector<Canvas*> own;
  std::vector<Canvas*>& roots = walking_ ? own : walkRoots_;
  const bool outer = !walking_;
  walking_ = true;
  RootCanvasesInOrder(roots);
  for (const Canvas* canvas : roots)
    if (canvas->sortingOrder > aboveSortingOrder) WalkObject(canvas->gameObject(), *canvas, GroupState{}, visit);
  if (outer) walking_ = false;
}

template <class Visit>
void UiSystem::WalkObject(GameObject& object, const Canvas& canvas, GroupState state, Visit& visit) const {
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  // A nested canvas switched off hides what it holds.
  if (const Canvas* nested = object.GetComponent<Canvas>(); nested && nested != &canvas && !nested->Enabled()) return;
  object.ForEachComponent<CanvasGroup>([&](const CanvasGroup* g) {
    if (!g->Enabled()) return;
    if (g->ignoreParentGroups) state = GroupState{};
    state.alpha *= g->alpha;
    state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
  });
  visit(object, canvas, state);
  for (Transform* child : object.transform().Children()) WalkObject(child->gameObject(), canvas, state, visit);
}

std::vector<UiRaycastHit> UiSystem::RaycastAll(const Vector2& screenPoint) const {
  std::vector<UiRaycastHit> hits;
  RaycastAll(screenPoint, hits);
  return hits;
}

void UiSystem::RaycastAll(const Vector2& screenPoint, std::vector<UiRaycastHit>& hits) const {
  RaycastAllAbove(std::span<const Vector2>(&screenPoint, 1), std::numeric_limits<int>::min(), hits);
}

void UiSystem::RaycastAllAbove(std::span<const Vector2> screenPoints, int sortingOrder,
                               std::vector<UiRaycastHit>& hits) const {
  hits.clear();
  Walk(
      [&](GameObject& object, const Canvas& canvas, const GroupState& state) {
        if (!state.blocksRaycasts || canvas.renderMode() != RenderMode::ScreenSpaceOverlay) return;
        object.ForEachComponent<Graphic>([&](Graphic* g) {
          if (!g->Enabled() || !g->raycastTarget) return;
          const RectTransform* rt = object.GetComponent<RectTransform>();
          if (!rt) return;
          const auto corners = rt->WorldCorners();
          for (const Vector2& point : screenPoints) {
            if (!QuadContains(corners, point)) continue;
            hits.push_back(UiRaycastHit{&object, g});
            break;
          }
        });
      },
      sortingOrder);
  std::reverse(hits.begin(), hits.end());
}

std::vector<UiDrawItem> UiSystem::DrawList() const {
  std::vector<UiDrawItem> items;
  std::unordered_map<const Graphic*, Color> tints;
  const Selectable* selected = Selected();
  const Graphic* focusedGraphic = nullptr;
  Walk([&](GameObject& object, const Canvas& canvas, const GroupState& state) {
    // A selectable's target graphic is on its own object or below it, so
    // its tint is known by the time the graphic is reached.
    for (const Selectable* s : object.GetComponents<Selectable>()) {
      if (s->targetGraphic) tints[s->targetGraphic] = s->CurrentTint();
      if (s->targetGraphic && (s == selected || s == focused_) && s->IsInteractable()) focusedGraphic = s->targetGraphic;
    }
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (!rt) return;
    for (const Graphic* g : object.GetComponents<Graphic>()) {
      if (!g->Enabled()) continue;
      const auto tint = tints.find(g);
      items.push_back(UiDrawItem{g, &canvas, rt->WorldCorners(), state.alpha,
                                 tint == tints.end() ? Color::White() : tint->second, g == focusedGraphic});
    }
  });
  return items;
}

std::optional<Vector3> UiSystem::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                    const Vector2& screenPoint) const {
  if (OnWorldSpaceCanvas(rect)) return std::nullopt;
  // On a screen-space canvas a screen point is the line (x, y, any z):
  // find the z where it meets the plane through the pivot.
  const Vector3 origin = rect.transform().Position();
  const Vector3 normal = rect.transform().Rotation() * Vector3::Forward();
  if (std::fabs(normal.z) < 1e-6f) return std::nullopt;
  const float z = origin.z + (normal.x * (origin.x - screenPoint.x) + normal.y * (origin.y - screenPoint.y)) / normal.z;
  return Vector3{screenPoint.x, screenPoint.y, z};
}

std::optional<Vector2> UiSystem::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                    const Vector2& screenPoint) const {
  const std::optional<Vector3> world = ScreenPointToWorldPointInRectangle(rect, screenPoint);
  if (!world) return std::nullopt;
  const Vector3 scale = rect.transform().LossyScale();
  if (std::fabs(scale.x) < 1e-9f || std::fabs(scale.y) < 1e-9f) return std::nullopt;
  const Vector3 local = rect.transform().InverseTransformPoint(*world);
  return Vector2{local.x, local.y};
}

bool UiSystem::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint) const {
  return !OnWorldSpaceCanvas(rect) && QuadContains(rect.WorldCorners(), screenPoint);
}

Selectable* UiSystem::HandlerAt(const Vector2& screenPoint) const {
  const std::vector<UiRaycastHit> hits = RaycastAll(screenPoint);
  if (hits.empty()) return nullptr;
  // The topmost graphic decides; its nearest selectable takes the pointer
  // and, when not interactable, swallows it.
  for (const Transform* t = &hits.front().gameObject->transform(); t; t = t->Parent())
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->IsActiveAndEnabled()) return s->IsInteractable() ? s : nullptr;
  return nullptr;
}

Selectable* UiSystem::Release(Pointer& p, int pointerId) {
  // Listeners run between the events of one press and may destroy what was
  // pressed, so every use goes through the pointer's liveness check.
  Selectable* s = p.Live();
  p.pressed = nullptr;
  if (!s) return nullptr;
  if (s->pressCount_ > 0) --s->pressCount_;
  s->OnPointerUp(PointerEvent{pointerId, p.position, p.pressPosition, {}});
  return p.pressedRef.Alive() ? s : nullptr;
}

void UiSystem::PointerDown(const Vector2& screenPoint, int pointerId) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() && pointers_.size() >= kMaxPointers) return;
  if (it != pointers_.end()) Release(it->second, pointerId);  // a down without its up

  Pointer p{HandlerAt(screenPoint), {}, screenPoint, screenPoint};
  if (p.pressed) p.pressedRef = ComponentRef(*p.pressed);
  // The pointer takes over from keyboard navigation.
  if (Selected() && Selected() != p.pressed) Select(nullptr);
  if (focused_ && focused_ != p.pressed) {
    Focus(nullptr);
    p.pressed = p.Live();
  }
  pointers_[pointerId] = p;
  if (!p.pressed) return;
  ++p.pressed->pressCount_;
  p.pressed->OnPointerDown(PointerEvent{pointerId, screenPoint, screenPoint, {}});
}

void UiSystem::PointerMove(const Vector2& screenPoint, int pointerId) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  const auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  const Vector2 delta = screenPoint - p.position;
  p.position = screenPoint;
  Selectable* s = p.Live();
  if (delta == Vector2::Zero() || !s) return;
  if (s->IsInteractable()) s->OnDrag(PointerEvent{pointerId, screenPoint, p.pressPosition, delta});
}

void UiSystem::PointerUp(const Vector2& screenPoint, int pointerId) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  const auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  pointers_.erase(it);
  p.position = screenPoint;
  Selectable* s = Release(p, pointerId);
  if (s && HandlerAt(screenPoint) == s) s->OnPointerClick(PointerEvent{pointerId, screenPoint, p.pressPosition, {}});
}

void UiSystem::PointerCancel(int pointerId) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  const auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  pointers_.erase(it);
  Release(p, pointerId);
}

void UiSystem::Click(const Vector2& screenPoint) {
  PointerDown(screenPoint, kClickPointer);
  PointerUp(screenPoint, kClickPointer);
}

bool UiSystem::Click(Selectable& s) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  if (!s.IsInteractable()) return false;
  const ComponentRef ref(s);
  if (focused_ && focused_ != &s) {
    Focus(nullptr);
    if (!ref.Alive() || !s.IsInteractable()) return false;
  }
  const Vector2 centre = s.rectTransform().ScreenRect().Center();
  s.OnPointerClick(PointerEvent{kClickPointer, centre, centre, {}});
  return true;
}

Selectable* UiSystem::FindPressable(std::string_view namePath) const {
  // "A/B/C" matches an object named C under B under A (any depth above A).
  auto matches = [namePath](const GameObject& object) {
    std::string_view path = namePath;
    for (const Transform* at = &object.transform(); !path.empty(); at = at->Parent()) {
      if (!at) return false;
      const size_t slash = path.rfind('/');
      if (at->gameObject().Name() != (slash == std::string_view::npos ? path : path.substr(slash + 1))) return false;
      path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }
    return true;
  };
  for (Selectable* s : world_.FindObjectsOfType<Selectable>()) {
    GameObject& go = s->gameObject();
    if (!go.ActiveInHierarchy() || !s->IsInteractable() || !matches(go)) continue;
    if (HandlerAt(s->rectTransform().ScreenRect().Center()) == s) return s;
  }
  return nullptr;
}

void UiSystem::Focus(InputField* field) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  if (field && !field->IsInteractable()) field = nullptr;
  if (field == focused_) return;
  InputField* previous = focused_;
  focused_ = field;
  if (previous) previous->EndEdit();
}

void UiSystem::Forget(Selectable& s, bool destroyed) {
  for (auto& [id, p] : pointers_)
    if (p.pressed == &s) p.pressed = nullptr;
  s.pressCount_ = 0;
  if (hovered_ == &s) SetHovered(nullptr);
  if (selected_ == &s) selected_ = nullptr;
  if (focused_ && static_cast<Selectable*>(focused_) == &s) {
    if (destroyed)
      focused_ = nullptr;
    else
      Focus(nullptr);
  }
}

Selectable* UiSystem::Selected() const { return selected_ && selectedRef_.Alive() ? selected_ : nullptr; }

void UiSystem::Select(Selectable* selectable) {
  selected_ = selectable;
  selectedRef_ = selectable ? ComponentRef(*selectable) : ComponentRef();
}

Selectable* UiSystem::Hovered() const { return hovered_ && hoveredRef_.Alive() ? hovered_ : nullptr; }

void UiSystem::SetHovered(Selectable* selectable) {
  if (Selectable* before = Hovered()) before->hovered_ = false;
  hovered_ = selectable;
  hoveredRef_ = selectable ? ComponentRef(*selectable) : ComponentRef();
  if (selectable) selectable->hovered_ = true;
}

std::vector<Selectable*> UiSystem::PressableInOrder() const {
  std::vector<Selectable*> out;
  Walk([&](GameObject& object, const Canvas& canvas, const GroupState& state) {
    if (!state.blocksRaycasts || canvas.renderMode() != RenderMode::ScreenSpaceOverlay) return;
    for (Selectable* s : object.GetComponents<Selectable>())
      if (s->IsInteractable() && HandlerAt(s->rectTransform().ScreenRect().Center()) == s) out.push_back(s);
  });
  return out;
}

void UiSystem::SelectNext(bool backwards) {
  const std::vector<Selectable*> order = PressableInOrder();
  if (order.empty()) {
    Select(nullptr);
    return;
  }
  const auto at = std::find(order.begin(), order.end(), Selected());
  const size_t n = order.size();
  size_t next = backwards ? n - 1 : 0;
  if (at != order.end()) {
    const size_t i = static_cast<size_t>(at - order.begin());
    next = backwards ? (i + n - 1) % n : (i + 1) % n;
  }
  Select(order[next]);
}

void UiSystem::ProcessInput(const InputService& input) {
  const World::Scope scope(world_);  // handlers look their services up in this World
  if (input.GetKeyDown(KeyCode::Tab))
    SelectNext(input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift));
  // Only a selection that could be pressed now takes the key: one left on a
  // closed menu does not, so in play Enter and Space keep their own uses.
  // Space in a text field is typed, not pressed.
  keyPressedSelection_ = false;
  if (Selectable* selected = Selected();
      selected && (input.GetKeyDown(KeyCode::Return) || (input.GetKeyDown(KeyCode::Space) && !focused_))) {
    const std::vector<Selectable*> pressable = PressableInOrder();
    if (std::find(pressable.begin(), pressable.end(), selected) != pressable.end())
      keyPressedSelection_ = Click(*selected);
  }
  if (input.CursorLockState() != CursorLockMode::Locked) {
    const Vector2 mouse = input.MousePosition();
    // A button lights up under a resting mouse, never under a finger.
    Selectable* under = input.Touches().empty() ? HandlerAt(mouse) : nullptr;
    if (under != Hovered()) SetHovered(under);
    if (input.GetKeyDown(KeyCode::Mouse0))
      PointerDown(mouse);
    else if (input.GetKey(KeyCode::Mouse0) && mouse != lastMousePosition_)
      PointerMove(mouse);
    if (input.GetKeyUp(KeyCode::Mouse0)) PointerUp(mouse);
    lastMousePosition_ = mouse;
  } else {
    // A locked cursor points at nothing; a press it was holding is dropped.
    PointerCancel(kMousePointer);
    if (Hovered()) SetHovered(nullptr);
  }

  for (const Touch& t : input.Touches()) {
    switch (t.phase) {
      case TouchPhase::Began: PointerDown(t.position, t.fingerId); break;
      case TouchPhase::Moved: PointerMove(t.position, t.fingerId); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: PointerUp(t.position, t.fingerId); break;
      case TouchPhase::Canceled: PointerCancel(t.fingerId); break;
    }
  }

  if (focused_ && !input.InputString().empty()) focused_->ProcessTyped(input.InputString());
}

}  // namespace soccer
