#pragma once

namespace soccer {

class Canvas;
class GameObject;
class Settings;
class World;
struct HudLayoutData;

// What HudLayoutBuilder::Build made.
struct HudLayoutParts {
  Settings& settings;        // on the object "Settings"
  GameObject& editorScreen;  // "ChangeHudScreen", hidden until the menu shows it
  Canvas& editorCanvas;      // "LayoutEditorCanvas"
  Canvas& matchHud;          // "MatchHudCanvas", holding "UITouchRig"
};

// Builds the touch layout of a scene from data/hud_layout.json: the layout
// editor screen, the in-match controls and the Settings component that
// joins them. Objects, by name (see HudControls.h for the per-control ones):
//
//   Settings                      the Settings component
//   LayoutEditorCanvas            canvas, sort order kEditorSortingOrder
//     ChangeHudScreen             the editor screen (inactive when built)
//       Defaults                  inactive; "<Control>Default": the defaults
//       SelectionUI               highlight of the selected control
//       JoystickMove … Sprint     the editor controls (Image + Button); a tap
//                                 selects
//       Smaller, Bigger, Reset, Save, Back   buttons (Back hides the screen)
//   MatchHudCanvas                canvas, sort order kMatchSortingOrder, with
//                                 HudLayoutMode (touch controls or key hints)
//     KeyHints                    the keys panel, while no finger has touched
//     UITouchRig                  root of the match controls
//       LookPad                   the whole screen turns the view
//       JoystickMoveGame … SprintGame   the in-match controls
//       JoystickMoveRest … SprintRest   their rest markers ("抢球Rest" for the tackle)
//
// The match HUD is built active; the scene shows and hides it with the
// match. Settings::StartGame needs it active within half a second of the
// call for the rest markers to follow the controls.
class HudLayoutBuilder {
 public:
  // Under the match HUD's own canvas, whose skill buttons and tackle label
  // sit on the touch controls (HudLayoutMode).
  static constexpr int kMatchSortingOrder = 5;
  static constexpr int kEditorSortingOrder = 40;

  // Reads data/hud_layout.json (DataError when it is wrong).
  static HudLayoutParts Build(World& world);
  static HudLayoutParts Build(World& world, const HudLayoutData& data);
  // Only the in-match controls, for a scene that makes its HUD apart from
  // the editor; Settings::StartGame finds them by name.
  static Canvas& BuildMatchHud(World& world, const HudLayoutData& data, Settings* settings = nullptr);
};

}  // namespace soccer
