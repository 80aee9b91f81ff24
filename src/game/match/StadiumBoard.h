#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

class TextLabel;

// The score over the north stand is drawn in the world, under the whole UI:
// a menu or a full-screen page over it would let it show through its panel.
// So the board shows only where no screen drawn above the head-up display
// (a menu, a page, an advert) covers it, judged each frame at its centre and
// both ends as seen.
class StadiumBoard : public Component {
 public:
  TextLabel* label = nullptr;
  int hudSortingOrder = 0;  // the HUD's own panels and touch controls may lie over it

  // Whether another screen covers the board's place on screen this frame.
  bool Covered() const;

 protected:
  void LateUpdate() override;

 private:
  mutable std::vector<UiRaycastHit> hits_;  // kept between frames: the question is asked every frame
};

}  // namespace soccer
