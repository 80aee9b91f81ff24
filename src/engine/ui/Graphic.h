#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace soccer {

class Canvas;
class RectTransform;

// Something the client draws in a UI element's rectangle (an image or a
// text). Only graphics take hits: a button is clicked through its image.
class Graphic : public Component {
 public:
  Color color = Color::White();
  // Off: pointers pass through to whatever lies below.
  bool raycastTarget = true;

  RectTransform& rectTransform() const;
  // The root canvas this graphic is drawn on, or null outside any canvas.
  Canvas* canvas() const;

 protected:
  void Awake() override;
};

}  // namespace soccer
