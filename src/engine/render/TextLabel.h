#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace soccer {

// Text in the 3D world at its object's position, always turned to face the
// camera (name labels above footballers). The text may carry rich-text
// colour tags ("<color=#307AFF>name</color>"). `size` is the height of a line
// in metres at a scale of 1; the object's scale multiplies it, so a
// distance-scaled label keeps its size on screen.
class TextLabel : public Component {
 public:
  std::string text;
  float size = 0.25f;
  Color color = Color::White();
  bool outline = true;  // a dark rim keeps names readable over grass and sky
  // The last line stands on the position and the others stack above it, so a
  // board of several lines over a name label never comes down onto the name.
  // Otherwise the text is centred on the position.
  bool stacksUp = false;
};

}  // namespace soccer
