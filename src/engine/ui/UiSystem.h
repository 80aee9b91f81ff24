#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <limits>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/ComponentRef.h"
#include "engine/ui/Rect.h"

namespace soccer {

class Canvas;
class GameObject;
class Graphic;
class InputField;
class InputService;
class RectTransform;
class Selectable;
class World;

// One graphic under a screen point.
struct UiRaycastHit {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
};

// One graphic to draw, back to front.
struct UiDrawItem {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;                 // its root canvas
  std::array<Vector3, 4> corners;                 // world; screen pixels on a screen-space canvas
  float alpha = 1.0f;                             // product of the canvas groups above
  Color tint = Color::White();                    // from a selectable that targets it
  bool focused = false;                           // the target of the selectable with keyboard focus
};

// Screen edges the platform keeps for itself (a notch, rounded corners, a
// system bar), in pixels.
struct SafeInsets {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// The UI of one World: its canvases sized to the screen, what lies under a
// screen point, pointer and text input dispatched to selectables, and the
// keyboard focus of input fields. world.Service<UiSystem>().
//
// Screen coordinates are pixels with the origin at the bottom-left corner
// and y growing upwards, like the rest of the engine's 2D maths; the client
// flips its window's y once, where it reads pointer events.
class UiSystem {
 public:
  static constexpr int kMousePointer = -1;

  explicit UiSystem(World& world);
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The platform's screen in pixels; screen-space canvases are laid out
  // again. 1280 × 720 until the client says otherwise. Sizes that are not
  // positive and finite are ignored.
  void SetScreenSize(const Vector2& size);
  const Vector2& ScreenSize() const { return screenSize_; }
  // Screen-space canvases cover what the insets leave of the screen. Insets
  // that are negative or not finite count as none; insets that leave less
  // than a tenth of the screen on an axis are ignored on that axis.
  void SetSafeInsets(const SafeInsets& insets);
  // The part of the screen canvases cover, in screen pixels (origin bottom-left).
  Rect SafeArea() const;

  // Every raycast-target graphic under the point, topmost first: canvases
  // by sort order (then creation), inside a canvas later in the hierarchy
  // first. Inactive objects, disabled graphics, and subtrees of a canvas
  // group that does not block raycasts are skipped; world-space canvases
  // are never hit (there is no camera to aim with).
  std::vector<UiRaycastHit> RaycastAll(const Vector2& screenPoint) const;
  // The same into a list the caller keeps, for a question asked every frame.
  void RaycastAll(const Vector2& screenPoint, std::vector<UiRaycastHit>& hits) const;
  // The graphics under any of the points, on the root canvases sorted above
  // `sortingOrder` only (what lies over a layer), in one walk; each graphic
  // once, in RaycastAll's order.
  void RaycastAllAbove(std::span<const Vector2> screenPoints, int sortingOrder, std::vector<UiRaycastHit>& hits) const;
  bool IsPointerOverUi(const Vector2& screenPoint) const { return !RaycastAll(screenPoint).empty(); }
  // Every visible graphic, back to front, for the client to draw.
  std::vector<UiDrawItem> DrawList() const;

  // Where the line through a screen point meets the rectangle's plane, in
  // world space; nothing when the plane is edge-on to the screen or the
  // rectangle is on a world-space canvas.
  std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint) const;
  // The same point in the rectangle's own space (relative to its pivot,
  // before its scale); nothing also when the rectangle is scaled to nothing.
  // Points outside the rectangle convert too.
  std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint) const;
  bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint) const;

  // --- pointers: the mouse (kMousePointer) or fingers (their ids) ---
  void PointerDown(const Vector2& screenPoint, int pointerId = kMousePointer);
  void PointerMove(const Vector2& screenPoint, int pointerId = kMousePointer);
  void PointerUp(const Vector2& screenPoint, int pointerId = kMousePointer);
  // The pointer went away (a cancelled touch): no click.
  void PointerCancel(int pointerId);
  // A press and release at one point, as a tap.
  void Click(const Vector2& screenPoint);
  // Clicks the selectable directly, as if tapped at its centre; false when
  // it is not interactable.
  bool Click(Selectable& selectable);

  // What a player could press now by its name: the first shown, interactable
  // selectable whose object has this name, or whose path ends with it
  // ("Panel/OK"), and that nothing covers at its centre. For scripted clicks.
  Selectable* FindPressable(std::string_view namePath) const;

  // --- keyboard focus ---
  InputField* Focused() const { return focused_; }
  // Ends the edit of the field that had focus (onEndEdit), if another.
  void Focus(InputField* field);
  // The selectable keyboard navigation rests on (Tab moves it through what
  // could be pressed now, in drawing order); null when none.
  Selectable* Selected() const;
  void Select(Selectable* selectable);
  // The next (or previous) pressable selectable after the selected one, wrapping.
  void SelectNext(bool backwards = false);
  // The selectable the mouse rests on, when nothing covers it.
  Selectable* Hovered() const;
  // This frame's Enter or Space pressed the selected selectable, so the key
  // was the UI's and the game leaves it alone.
  bool KeyPressedSelection() const { return keyPressedSelection_; }

  // Feeds this frame's input to the UI: mouse button 0 (unless the cursor is
  // locked) and touches as pointers, the mouse's resting place as a hover,
  // Tab as a move of the selection, Enter or Space as a press of the selected
  // selectable while it could be pressed, typed text to the focused field. Call
  // once a frame, after InputService::BeginFrame.
  void ProcessInput(const InputService& input);

 private:
  friend class Canvas;
  friend class Selectable;

  struct Pointer {
    Selectable* pressed = nullptr;
    ComponentRef pressedRef;  // whether `pressed` may still be used
    Vector2 pressPosition;
    Vector2 position;

    Selectable* Live() const { return pressed && pressedRef.Alive() ? pressed : nullptr; }
  };
  // What the canvas groups above an object say.
  struct GroupState {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
  };

  void RegisterCanvas(Canvas& canvas);
  void UnregisterCanvas(Canvas& canvas);
  // A selectable going away; disabled (not destroyed) fields still end their edit.
  void Forget(Selectable& selectable, bool destroyed);

  // Into `roots`, back to front.
  void RootCanvasesInOrder(std::vector<Canvas*>& roots) const;
  template <class Visit>
  void Walk(Visit&& visit, int aboveSortingOrder = std::numeric_limits<int>::min()) const;
  template <class Visit>
  void WalkObject(GameObject& object, const Canvas& canvas, GroupState state, Visit& visit) const;
  Selectable* HandlerAt(const Vector2& screenPoint) const;
  void SetHovered(Selectable* selectable);
  std::vector<Selectable*> PressableInOrder() const;
  // Sends the pointer's up; the selectable it held, if that is still alive.
  Selectable* Release(Pointer& p, int pointerId);

  World& world_;
  Vector2 screenSize_{1280.0f, 720.0f};
  std::vector<Canvas*> canvases_;
  // The root canvases of the walk under way; a walk started inside one
  // (none today) makes a list of its own.
  mutable std::vector<Canvas*> walkRoots_;
  mutable bool walking_ = false;
  std::map<int, Pointer> pointers_;
  InputField* focused_ = nullptr;
  Selectable* selected_ = nullptr;
  ComponentRef selectedRef_;
  Selectable* hovered_ = nullptr;
  ComponentRef hoveredRef_;
  SafeInsets insets_;
  Vector2 lastMousePosition_;
  bool keyPressedSelection_ = false;
};

}  // namespace soccer
