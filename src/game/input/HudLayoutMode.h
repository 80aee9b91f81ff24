#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/input/HudControls.h"
#include "game/input/HudRef.h"

namespace soccer {

class RectTransform;

// Which face the in-match controls show. A desktop player has keys and a
// mouse, and on-screen buttons would only cover the pitch and the HUD, so
// the touch controls stay hidden until the first finger touches the screen;
// from then on they show for the rest of the run. While they are hidden a
// panel lists the keys instead. Hidden controls still take fingers (only
// fingers work them), so that first finger already works its control.
//
// Some HUD elements of the match are the face of a touch control: the skill
// buttons with their name and cooldown sit on the two skill controls, the
// tackle face (and the keeper's) on the tackle control. They follow their control every frame
// in both modes, so the layout editor moves them too, and the control then
// draws no label of its own (and no picture under a face that has one).
class HudLayoutMode : public Component {
 public:
  // A HUD element (by object name) that sits on a touch control.
  struct Face {
    std::string_view name;
    HudControl control;
  };
  static constexpr std::array<Face, 4> kFaces{{
      {"SkillButton", HudControl::Skill1},
      {"SkillButton2", HudControl::Skill2},
      {"TackleButton", HudControl::Tackle},
      {"GKreturnButton", HudControl::Tackle},
  }};

  // --- set when the scene is built ---
  std::array<HudRef<RectTransform>, kHudControlCount> controls;  // the in-match controls, HudControl order
  HudRef<GameObject> keyHints;                                   // the keys panel

  // Set by the first finger on the screen; never cleared.
  bool touchSeen = false;

  // Shows the touch controls now (as a finger does).
  void ShowTouchControls() { touchSeen = true; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  struct Follower {
    HudRef<RectTransform> rect;
    HudControl control;
    bool hasPicture;  // the face draws its own background
  };
  void FindFaces();
  void Apply();
  void Follow(RectTransform& face, const RectTransform& control) const;

  std::vector<Follower> followers_;
  bool applied_ = false;
  bool appliedTouch_ = false;
};

}  // namespace soccer
