/*
 * Builds the object trees of the touch layout and joins them through the Settings component. Build
 * makes Settings first, then the editor screen, which fills the editor side of Settings, then the
 * match HUD, which fills the in-match side; both trees take their places from one HudLayoutData,
 * so they start out alike. The per-control tables and loops run in HudControl order, so an index
 * means the same control throughout. Once built, the work passes to Settings, HudLayoutMode and
 * the on-screen input components, which hold references or names of what was made here.
 */
#include "game/input/HudLayoutBuilder.h"

#include <string>

#include "engine/core/World.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenLookPad.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/TouchRestMarker.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/input/HudControls.h"
#include "game/input/HudLayoutData.h"
#include "game/input/HudLayoutMode.h"
#include "game/input/Settings.h"

namespace soccer {

namespace {

constexpr Color kScreenColor{0.0f, 0.0f, 0.0f, 0.55f};
// Dark, see-through controls with light labels read over grass, stands and sky alike.
constexpr Color kControlColor{0.05f, 0.07f, 0.1f, 0.5f};
// The editor turns the match colours round: light controls with dark labels, which stand out on
// the dimmed backdrop.
constexpr Color kEditorControlColor{1.0f, 1.0f, 1.0f, 0.6f};
constexpr Color kSelectionColor{1.0f, 0.85f, 0.2f, 0.6f};
constexpr Color kLabelColor{0.97f, 0.97f, 0.97f, 1.0f};
constexpr Color kEditorLabelColor{0.1f, 0.1f, 0.1f, 1.0f};
constexpr Color kHintPanelColor{0.0f, 0.0f, 0.0f, 0.45f};
constexpr int kHintSize = 17;
constexpr Vector2 kToolButtonSize{110.0f, 60.0f};
constexpr int kLabelSize = 18;

// Both canvases must scale alike, as the same authored positions and sizes are used on each. A
// different reference resolution on one would shift its controls against the other's.
Canvas& AddScaledCanvas(World& world, std::string name, int sortingOrder, const HudLayoutData& data) {
  Canvas& canvas = UiBuilder::AddCanvas(world, std::move(name), sortingOrder);
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution(data.referenceResolution, data.matchWidthOrHeight);
  return canvas;
}

RectTransform& AddFullScreen(Transform& parent, std::string name) {
  RectTransform& rect = UiBuilder::AddRect(parent, std::move(name), {}, {});
  UiBuilder::Stretch(rect);
  return rect;
}

// Pins the element to its screen point and puts it at its authored place.
void Place(RectTransform& rect, const HudControlData& c) {
  // Both anchors are the same point, so the element keeps its own size instead of stretching with
  // the parent. With anchor [1, 0] and position [-100, 80] it sits 100 units left of and 80 above
  // the bottom-right corner. The parent must fill the screen for this to hold.
  rect.SetAnchors(c.anchor, c.anchor);
  rect.SetSizeDelta(c.size);
  rect.SetAnchoredPosition(c.position);
  rect.transform().SetLocalScale({c.scale, c.scale, 1.0f});
}

void AddLabel(Transform& parent, const std::string& label, const Color& color) {
  // An empty label makes no Text child at all, so a control can go without one.
  if (label.empty()) return;
  Text& text = UiBuilder::AddText(parent, "Text", label, {}, {}, kLabelSize);
  UiBuilder::Stretch(text.rectTransform());
  text.alignment = TextAnchor::MiddleCenter;
  text.color = color;
  // The control is one target: its label must not take the hits it refuses.
  text.raycastTarget = false;
}

using Pick = void (Settings::*)();

// One editor control: tapping it selects it.
RectTransform& AddEditorControl(Transform& parent, Settings& settings, HudControl control, const HudControlData& c) {
  const HudControlInfo& info = InfoOf(control);
  Image& image = UiBuilder::AddImage(parent, std::string(info.editorName), {}, {}, kEditorControlColor);
  RectTransform& rect = image.rectTransform();
  Place(rect, c);
  AddLabel(image.transform(), c.label, kEditorLabelColor);
  Button& button = image.gameObject().AddComponent<Button>();

  // Every control has a picker of its own. The generic PressButton turns
  // the picked control's raycast target off, so it could neither be dragged
  // nor tapped again once another one was picked.
  static constexpr Pick kPicks[kHudControlCount] = {
      &Settings::PressedJoystick, &Settings::PressedShoot,   &Settings::PressedShoot2,
      &Settings::PressedTackle,   &Settings::PressedDribble, &Settings::PressedSkill1,
      &Settings::PressedSkill2,   &Settings::PressedSprint};
  // The table is indexed by HudControl, so its order must follow the enum. The picker is captured
  // by value and Settings by reference.
  button.onClick.AddListener(settings, [&settings, pick = kPicks[static_cast<size_t>(control)]] { (settings.*pick)(); });
  return rect;
}

// A button of the editor's tool row along the top of the screen.
Button& AddTool(Transform& parent, const char* name, const std::string& label, float x) {
  Button& button = UiBuilder::AddButton(parent, name, label, {}, kToolButtonSize);
  // Tools hang from the middle of the top edge, and x is the offset from there. Callers step x by
  // 130 for buttons 110 wide, which leaves gaps of 20 units.
  button.rectTransform().SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  button.rectTransform().SetAnchoredPosition({x, -60.0f});
  return button;
}

GameObject& BuildEditor(Transform& canvas, Settings& settings, const HudLayoutData& data) {
  Image& screenImage = UiBuilder::AddImage(canvas, "ChangeHudScreen", {}, {}, kScreenColor);
  UiBuilder::Stretch(screenImage.rectTransform());
  Transform& screen = screenImage.transform();

  RectTransform& defaults = AddFullScreen(screen, "Defaults");
  Image& selection = UiBuilder::AddImage(screen, "SelectionUI", {}, data.selectionSize, kSelectionColor);
  // The highlight takes no hits, so it can't block a tap or drag meant for the control it marks.
  // It starts disabled because nothing is selected yet.
  selection.raycastTarget = false;
  selection.SetEnabled(false);
  settings.SelectionUI = &selection.rectTransform();

  // Addresses of the Settings fields, in HudControl order. A new control needs an entry here: a
  // short list still compiles, but leaves a null pointer that the loop below would write through.
  std::array<HudRef<RectTransform>*, kHudControlCount> fields = {
      &settings.JoystickMove, &settings.Shoot,  &settings.Shoot2, &settings.Tackle,
      &settings.Dribble,      &settings.Skill1, &settings.Skill2, &settings.Sprint};
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const HudControl control = static_cast<HudControl>(i);
    const HudControlData& c = data.controls[i];
    // An unseen twin that keeps the authored place while the player moves the real control. Its
    // parent fills the screen as the control's does, so equal anchors and positions mean equal
    // places.
    RectTransform& reference =
        UiBuilder::AddRect(defaults.transform(), std::string(kHudControls[i].editorName) + "Default", {}, {});
    Place(reference, c);
    RectTransform& rect = AddEditorControl(screen, settings, control, c);
    *fields[i] = &rect;
    // These two lists grow together: entry i of UIReference is the default of entry i of UI.
    settings.UI.push_back(&rect);
    settings.UIReference.push_back(&reference);
  }
  defaults.gameObject().SetActive(false);

  GameObject& screenObject = screen.gameObject();
  // The listener outlives this function, so the action is copied into it; only Settings, which
  // lives on in the World, is held by reference.
  const auto wire = [&settings](Button& button, void (Settings::*action)()) {
    button.onClick.AddListener(settings, [&settings, action] { (settings.*action)(); });
  };
  wire(AddTool(screen, "Smaller", data.smallerLabel, -300.0f), &Settings::ButtonDownScale);
  wire(AddTool(screen, "Bigger", data.biggerLabel, -170.0f), &Settings::ButtonUpScale);
  wire(AddTool(screen, "Reset", data.resetLabel, -40.0f), &Settings::ResetHud);
  wire(AddTool(screen, "Save", data.saveLabel, 90.0f), &Settings::SaveHUD);
  // The menu that opened the screen may listen here too, to show itself again.
  AddTool(screen, "Back", data.backLabel, 220.0f)
      .onClick.AddListener(settings, [&screenObject] { screenObject.SetActive(false); });

  // Settings gets the screen before it is hidden, and can show it again through this reference.
  settings.changeHudScreen = &screenObject;
  screenObject.SetActive(false);
  return screenObject;
}

}  // namespace

// Works without Settings too: the controls and markers are then built just the same, and only the
// final hand-over is skipped.
Canvas& HudLayoutBuilder::BuildMatchHud(World& world, const HudLayoutData& data, Settings* settings) {
  Canvas& canvas = AddScaledCanvas(world, "MatchHudCanvas", kMatchSortingOrder, data);
  RectTransform& rig = AddFullScreen(canvas.transform(), "UITouchRig");

  // Behind everything: a finger that lands on no control turns the view.
  AddFullScreen(rig.transform(), "LookPad").gameObject().AddComponent<OnScreenLookPad>();

  // Collected by index for the two users below, HudLayoutMode and Settings.
  std::array<RectTransform*, kHudControlCount> controls{};
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const HudControlInfo& info = kHudControls[i];
    const HudControlData& c = data.controls[i];
    Image& image = UiBuilder::AddImage(rig.transform(), std::string(info.gameName), {}, {}, kControlColor);
    // On-screen controls take their fingers by area, not by raycast, so the
    // HUD never swallows a tap meant for a menu.
    image.raycastTarget = false;
    Place(image.rectTransform(), c);
    AddLabel(image.transform(), c.label, kLabelColor);
    GameObject& go = image.gameObject();
    if (info.stick) {
      OnScreenStick& stick = go.AddComponent<OnScreenStick>();
      stick.radius = data.joystickRadius;
      stick.dynamic = true;
      // A name, not a pointer: the marker is only made in the next loop, under this same name from
      // the table.
      stick.restMarker = std::string(info.markerName);
    } else {
      OnScreenButton& button = go.AddComponent<OnScreenButton>();
      // Two controls may share an input: Shoot and Shoot2 both hold "Fire1", so either one charges
      // and releases a shot.
      button.buttonName = std::string(info.buttonName);
      button.key = info.key;
    }
    controls[i] = &image.rectTransform();
  }
  // The markers start where their controls are, so a default layout needs
  // no moving.
  for (size_t i = 0; i < kHudControlCount; ++i) {
    // A marker is a bare point of zero size. It shares the rig as parent with its control, so
    // copying anchor and position is enough to put both on the same spot.
    RectTransform& marker = UiBuilder::AddRect(rig.transform(), std::string(kHudControls[i].markerName), {}, {0, 0});
    const HudControlData& c = data.controls[i];
    marker.SetAnchors(c.anchor, c.anchor);
    marker.SetAnchoredPosition(c.position);
    marker.gameObject().AddComponent<TouchRestMarker>();
  }

  // Keyboard and mouse first; the touch controls show with the first finger.
  HudLayoutMode& mode = canvas.gameObject().AddComponent<HudLayoutMode>();
  // HudLayoutMode looks controls up by enum value, so the order must be kept here as well.
  for (size_t i = 0; i < kHudControlCount; ++i) mode.controls[i] = controls[i];
  // Without lines mode.keyHints stays null, which HudLayoutMode accepts.
  if (!data.keyHintLines.empty()) {
    Image& panel = UiBuilder::AddImage(canvas.transform(), "KeyHints", {}, {}, kHintPanelColor);
    panel.raycastTarget = false;
    Place(panel.rectTransform(), data.keyHints);
    std::string text;
    // The line break goes in front of a line once there is text before it, so none trails at the
    // end: "A", "B" becomes "A\nB". Blank lines at the very start therefore vanish, while later
    // ones stay.
    for (const std::string& line : data.keyHintLines) text += (text.empty() ? "" : "\n") + line;
    Text& hints = UiBuilder::AddText(panel.transform(), "Text", text, {}, {}, kHintSize);
    UiBuilder::Stretch(hints.rectTransform(), 12.0f);
    hints.alignment = TextAnchor::MiddleLeft;
    hints.color = kLabelColor;
    hints.raycastTarget = false;
    mode.keyHints = &panel.gameObject();
  }

  if (settings) {
    settings->JoystickMoveGame = controls[static_cast<size_t>(HudControl::JoystickMove)];
    settings->ShootGame = controls[static_cast<size_t>(HudControl::Shoot)];
    settings->Shoot2Game = controls[static_cast<size_t>(HudControl::Shoot2)];
    settings->TackleGame = controls[static_cast<size_t>(HudControl::Tackle)];
    settings->DribbleGame = controls[static_cast<size_t>(HudControl::Dribble)];
    settings->Skill1Game = controls[static_cast<size_t>(HudControl::Skill1)];
    settings->Skill2Game = controls[static_cast<size_t>(HudControl::Skill2)];
    settings->SprintGame = controls[static_cast<size_t>(HudControl::Sprint)];
    // Same order as UI and UIReference, so one index finds a control's editor, default and
    // in-match elements.
    settings->UIGame.assign(controls.begin(), controls.end());
    settings->UITouchRig = &rig.gameObject();
  }
  return canvas;
}

// The data is read before the first object is made, so a faulty file throws without leaving a
// half-built layout in the World.
HudLayoutParts HudLayoutBuilder::Build(World& world) { return Build(world, HudLayoutData::Load(world)); }

HudLayoutParts HudLayoutBuilder::Build(World& world, const HudLayoutData& data) {
  Settings& settings = world.CreateObject("Settings").AddComponent<Settings>();
  Canvas& editorCanvas = AddScaledCanvas(world, "LayoutEditorCanvas", kEditorSortingOrder, data);
  // Settings must exist by now, since the editor's buttons bind their listeners to it.
  GameObject& screen = BuildEditor(editorCanvas.transform(), settings, data);
  Canvas& matchHud = BuildMatchHud(world, data, &settings);
  return {settings, screen, editorCanvas, matchHud};
}

}  // namespace soccer
