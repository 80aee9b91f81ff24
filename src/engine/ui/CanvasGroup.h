#pragma once

#include "engine/core/Component.h"

namespace soccer {

// Settings for a whole subtree of UI: its opacity, whether its selectables
// take input, and whether its graphics can be hit at all. Groups nest: alpha
// multiplies and either flag off anywhere above turns it off below, up to a
// group that ignores its parents.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace soccer
