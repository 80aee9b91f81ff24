#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace soccer {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A picture or a solid fill. `sprite` names a picture the client knows; an
// empty name is a plain rectangle in `color`. A Filled image shows only
// fillAmount of itself (a cooldown sweep, a bar).
class Image : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
  // 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;

  float FillAmount() const { return fillAmount_; }
  // Clamped to 0 … 1; not-a-number counts as empty.
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace soccer
