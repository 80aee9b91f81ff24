#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace soccer {

class Dropdown;
class InputService;
class UiDrawer;
class World;

// The open list of a drop-down, which the UI model leaves to the client:
// one row per option below the control, the chosen one marked. A press on a
// row chooses it; a press anywhere else closes the list and goes no further
// (as a modal list would).
class DropdownList {
 public:
  struct Row {
    Dropdown* dropdown;
    int index;
    Rect rect;  // screen pixels, origin bottom-left
  };

  // The rows of every open drop-down on a screen-space canvas.
  const std::vector<Row>& Layout(World& world);
  // Handles this frame's new press, if any (mouse button 0 or a finger
  // coming down). True when the press was taken, so the UI must not see it.
  bool HandlePress(World& world, const InputService& input);
  // A press at the point; true when taken.
  bool Press(World& world, const Vector2& screenPoint);
  void Draw(World& world, UiDrawer& ui);

 private:
  std::vector<Row> rows_;
};

}  // namespace soccer
