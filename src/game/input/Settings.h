#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "game/input/HudRef.h"

namespace soccer {

class PlayerPrefs;
class RectTransform;

// The touch layout editor and the one place the saved layout reaches the
// match. In the editor screen the player selects a control (tap it), drags
// it (touch it again and move), makes it larger or smaller, saves, or goes
// back to the authored places. The layout is kept as one text in the
// preference store and, when a match starts (StartGame), applied to the
// in-match controls and to the rest markers of the dynamic controls.
//
// Stored (preference store):
//   "HUDLayout2"  the layout text: x, y and horizontal scale of every entry
//                 of UI, in order, each number followed by "I"
//   "ChangedHUD"  1 when the last save was the player's own layout, 0 after
//                 a reset (or before any save); only 1 moves match controls
//
// HudLayoutBuilder makes the editor screen and the in-match controls and
// fills every field; a scene that builds its own may set them by hand.
class Settings : public Component {
 public:
  static constexpr std::string_view kLayoutKey = "HUDLayout2";
  static constexpr std::string_view kChangedKey = "ChangedHUD";
  static constexpr float kScaleStep = 0.1f;

  // --- set when the scene is built ---
  HudRef<RectTransform> SelectionUI;             // highlight following the selection
  std::vector<HudRef<RectTransform>> UI;         // editor controls; their order is the stored order
  std::vector<HudRef<RectTransform>> UIReference;  // default place and scale of each entry of UI
  std::vector<HudRef<RectTransform>> UIGame;     // in-match controls, in the order of UI
  HudRef<RectTransform> JoystickMove, Shoot, Shoot2, Tackle, Dribble, Skill1, Skill2, Sprint;
  HudRef<RectTransform> JoystickMoveGame, ShootGame, TackleGame, DribbleGame, Skill1Game, Skill2Game, Shoot2Game,
      SprintGame;
  HudRef<GameObject> UITouchRig;       // root of the in-match controls and their rest markers
  HudRef<GameObject> changeHudScreen;  // the editor screen; editing runs only while it is shown

  // --- runtime ---
  HudRef<RectTransform> currentObject;  // the selected control
  std::string HUDLayoutString;
  bool isDragging = false;
  bool pressedReset = false;  // reset since the last save

  // Seeds the stored layout from the authored places on a first launch, then
  // shows the stored layout in the editor. Runs on the component's first frame.
  void UpdateHUD();
  // Applies the stored layout to these controls. A short layout moves the
  // controls it covers and leaves the rest; one with a field that is not a
  // number moves nothing (the controls keep their authored places). Both
  // warn and play on.
  void LoadHUD(std::span<const HudRef<RectTransform>> controls);
  void SaveHUD();
  // Puts every editor control back to its default; stored only by SaveHUD.
  void ResetHud();
  void ButtonUpScale();
  void ButtonDownScale();

  // Selects g, making it the one editor control that is not a raycast target.
  void PressButton(RectTransform* g);
  void PressedJoystick() { currentObject = JoystickMove; }
  void PressedTackle() { currentObject = Tackle; }
  void PressedShoot() { currentObject = Shoot; }
  void PressedShoot2() { currentObject = Shoot2; }
  void PressedDribble() { currentObject = Dribble; }
  void PressedSkill1() { currentObject = Skill1; }
  void PressedSkill2() { currentObject = Skill2; }
  void PressedSprint() { currentObject = Sprint; }

  // Called by the game menu once a session has started: with a layout of
  // the player's own, moves the in-match controls to it and, over the next
  // half second, their rest markers. In-match fields left unset (or whose
  // objects are gone) are first looked up by the names in HudControls.h.
  void StartGame();
  // Fills unset in-match fields from objects with the names in HudControls.h
  // ("JoystickMoveGame", …, "UITouchRig"), active ones first.
  void FindMatchControls();

  // Runs f in the next frame; `name` is what a failure names.
  void InvokeNextFrame(std::function<void()> f, std::string_view name = "function");

  std::span<const NamedMethod> Methods() const override;

 protected:
  void Start() override { UpdateHUD(); }
  void Update() override;

 private:
  void CallHUDINI();
  void TryStartDrag(const Vector2& pointer);
  void ResetPress();
  void ChangeButton();
  void Scale(float step);
  std::string BuildLayoutString() const;
  PlayerPrefs& Prefs() const;
};

}  // namespace soccer
