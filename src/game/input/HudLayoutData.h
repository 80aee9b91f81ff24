#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "game/input/HudControls.h"

namespace soccer {

class DataNode;
class World;

// The authored place of one touch control. The control hangs from a point of
// the screen (anchor, 0 … 1 on each axis: [1, 0] is the bottom-right corner)
// and sits `position` canvas units from it.
struct HudControlData {
  std::string label;
  Vector2 anchor;
  Vector2 position;
  Vector2 size;
  float scale = 1.0f;
};

// data/hud_layout.json: the authored touch layout, shared by the layout
// editor (its controls and their defaults) and the in-match controls, which
// must start out in the same places. Checked in full when loaded; any fault
// throws DataError naming the key.
struct HudLayoutData {
  Vector2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.5f;
  float joystickRadius = 75.0f;
  std::array<HudControlData, kHudControlCount> controls;  // in HudControl order
  // The keys panel shown while the touch controls are hidden, placed as a
  // control is; no lines, no panel.
  HudControlData keyHints;
  std::vector<std::string> keyHintLines;
  Vector2 selectionSize{190.0f, 190.0f};
  std::string smallerLabel, biggerLabel, resetLabel, saveLabel, backLabel;

  const HudControlData& Of(HudControl c) const { return controls[static_cast<size_t>(c)]; }

  static HudLayoutData Load(World& world);
  static HudLayoutData Read(const DataNode& root);
};

}  // namespace soccer
