/*
 * Runs the HUD layout editor from finger to stored text to match. LayoutScene builds the editor,
 * the match HUD and Settings in one World, and its Frame passes touches to the UI before stepping
 * the components. The first frame stores the authored layout when there is none, or shows the
 * stored one. Save writes a position and scale for each control together with a changed flag, and
 * StartGame applies the text to the match controls when that flag is 1. The rest markers follow a
 * frame later, so the tests step frames between an action and its check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/TouchRestMarker.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "game/input/HudControls.h"
#include "game/input/HudLayoutBuilder.h"
#include "game/input/HudLayoutData.h"
#include "game/input/LayoutText.h"
#include "game/input/Settings.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFinger = 3;

// World position of the pivot without its depth. The tests use it directly as a touch point, so it
// relies on canvas positions and touch positions sharing the same units.
Vector2 Pivot(const RectTransform& rect) {
  const Vector3 p = rect.transform().Position();
  return {p.x, p.y};
}

// The scene as the game builds it: editor screen, match HUD and Settings
// from the shipped data, a fresh in-memory preference store.
struct LayoutScene {
  // Declaration order matters here: the service references need the world, and parts is built from
  // both the world and data, so those two must be initialised first.
  World world;
  InputService& input = world.Service<InputService>();
  UiSystem& ui = world.Service<UiSystem>();
  PlayerPrefs& prefs = world.Service<PlayerPrefs>();
  HudLayoutData data = HudLayoutData::Load(world);
  HudLayoutParts parts = HudLayoutBuilder::Build(world, data);
  Settings& settings = parts.settings;

  // One frame the way the client runs it.
  void Frame() {
    // Input latches the touches first, then the UI handles them, and the components step last, so
    // that a touch takes effect in the frame that latched it.
    input.BeginFrame();
    ui.ProcessInput(input);
    world.Step(kFrame);
  }
  void RunFor(float seconds) {
    // Runs whole frames until their summed time reaches the limit, so 0.1 s takes at least six
    // frames.
    for (float t = 0.0f; t < seconds; t += kFrame) Frame();
  }
  // Down and up each get a frame of their own, so the UI sees a press in one frame and a release
  // in a later one.
  void Tap(const Vector2& p) {
    input.TouchDown(kFinger, p);
    Frame();
    input.TouchUp(kFinger, p);
    Frame();
  }
  // Select by tapping, then drag from the pivot to `to` over a few frames.
  void Drag(RectTransform& control, const Vector2& to) {
    Tap(Pivot(control));
    // The pivot is read again after the tap, so the drag starts from where the control stands now.
    // The finger then passes the halfway point: from (100, 100) to (300, 200) it stops at (200,
    // 150) for a frame.
    const Vector2 from = Pivot(control);
    input.TouchDown(kFinger, from);
    Frame();
    input.TouchMove(kFinger, (from + to) * 0.5f);
    Frame();
    input.TouchMove(kFinger, to);
    Frame();
    input.TouchUp(kFinger, to);
    Frame();
  }
  // Clicks the button through the UiSystem instead of a touch at its place. A failed ASSERT leaves
  // just this helper, and the calling test goes on.
  void Press(std::string_view buttonName) {
    GameObject* o = ObjectNamed(buttonName);
    ASSERT_NE(o, nullptr) << buttonName;
    ASSERT_TRUE(ui.Click(*o->GetComponent<Button>())) << buttonName;
  }
  // Returns the first live object with the name, or null. Destroyed objects are skipped because a
  // match HUD can be torn down and rebuilt with the same names. Inactive ones are still found, so
  // editor controls can be reached while their screen is hidden.
  GameObject* ObjectNamed(std::string_view name) const {
    for (const auto& o : world.Objects())
      if (o->Name() == name && !o->IsDestroyed()) return o.get();
    return nullptr;
  }
  // Dereferences the lookup without a check, as do Game and Marker, so the object must exist.
  // After the match HUD is destroyed, Game may be called again only once a new one is built.
  RectTransform& Editor(HudControl c) const {
    return *ObjectNamed(InfoOf(c).editorName)->GetComponent<RectTransform>();
  }
  RectTransform& Game(HudControl c) const { return *ObjectNamed(InfoOf(c).gameName)->GetComponent<RectTransform>(); }
  Transform& Marker(HudControl c) const { return ObjectNamed(InfoOf(c).markerName)->transform(); }
  void OpenEditor() { parts.editorScreen.SetActive(true); }
  bool Logged(LogLevel level, std::string_view text) { return world.log().Contains(level, text); }
};

// The text Settings should store for an untouched layout: x, y and scale per control, in table
// order. A control at (10, 20) with scale 1 becomes "10I20I1I".
std::string AuthoredText(const HudLayoutData& data) {
  std::string text;
  for (const HudControlData& c : data.controls) {
    LayoutText::AppendField(text, c.position.x);
    LayoutText::AppendField(text, c.position.y);
    LayoutText::AppendField(text, c.scale);
  }
  return text;
}

// Where every in-match control and marker is, to compare before and after.
std::vector<Vector3> MatchPlaces(const LayoutScene& s) {
  std::vector<Vector3> places;
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const auto c = static_cast<HudControl>(i);
    places.push_back(s.Game(c).transform().Position());
    places.push_back(s.Game(c).transform().LocalScale());
    places.push_back(s.Marker(c).Position());
  }
  return places;
}

// After a changed layout is applied this holds only once a frame has run, because StartGame moves
// the controls at once and the markers later.
void ExpectMarkersOnTheirControls(const LayoutScene& s) {
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const auto c = static_cast<HudControl>(i);
    EXPECT_EQ(s.Marker(c).Position(), s.Game(c).transform().Position()) << kHudControls[i].markerName;
  }
}

TEST(Settings, FirstLaunchStoresTheAuthoredLayoutAndAMatchKeepsItsControls) {
  LayoutScene s;
  EXPECT_FALSE(s.prefs.HasKey(Settings::kLayoutKey));
  // Taken before the first frame, so a move made by storing the layout would show up in the
  // comparison below as well.
  const std::vector<Vector3> authored = MatchPlaces(s);

  s.Frame();
  EXPECT_EQ(s.prefs.GetString(Settings::kLayoutKey), AuthoredText(s.data));
  EXPECT_EQ(s.prefs.GetInt(Settings::kChangedKey), 0);

  s.settings.StartGame();
  // One second outlasts the repeated marker placement that StartGame sets off, so a late call that
  // moved something would be caught.
  s.RunFor(1.0f);
  // This message marks the branch that applies a stored layout; with the changed flag at 0 it must
  // not be taken.
  EXPECT_FALSE(s.Logged(LogLevel::Info, "Notdefault"));
  EXPECT_EQ(MatchPlaces(s), authored);
  ExpectMarkersOnTheirControls(s);
  EXPECT_EQ(s.world.log().Count(LogLevel::Warning) + s.world.log().Count(LogLevel::Error), 0u);
}

TEST(Settings, DragThenSaveMovesTheMatchJoystickAndItsRestMarker) {
  LayoutScene s;
  s.Frame();
  s.OpenEditor();
  s.Frame();
  RectTransform& joystick = s.Editor(HudControl::JoystickMove);
  const Vector2 start = Pivot(joystick);

  // A tap selects; the highlight follows the selection.
  s.Tap(start);
  EXPECT_TRUE(s.settings.currentObject.Is(&joystick));
  // The highlight is checked one frame after the selection, which gives it time to move there.
  s.Frame();
  EXPECT_EQ(Pivot(*s.settings.SelectionUI.Get()), start);
  EXPECT_TRUE(s.settings.SelectionUI.Get()->GetComponent<Image>()->Enabled());

  // The pivot jumps under the finger in the frame the touch begins.
  const Vector2 grab = start + Vector2{40.0f, -30.0f};
  s.input.TouchDown(kFinger, grab);
  s.Frame();
  EXPECT_TRUE(s.settings.isDragging);
  EXPECT_EQ(Pivot(joystick), grab);
  const Vector2 target{640.0f, 420.0f};
  s.input.TouchMove(kFinger, {500.0f, 300.0f});
  s.Frame();
  s.input.TouchMove(kFinger, target);
  s.Frame();
  EXPECT_EQ(Pivot(joystick), target);
  s.input.TouchUp(kFinger, target);
  s.Frame();
  EXPECT_FALSE(s.settings.isDragging);

  s.Press("Save");
  EXPECT_TRUE(s.Logged(LogLevel::Info, "CHANGEDLAYOUT"));
  EXPECT_EQ(s.prefs.GetInt(Settings::kChangedKey), 1);
  // Saving also ends the selection, so the scale buttons have no control to act on until another
  // is picked.
  EXPECT_EQ(s.settings.currentObject.Get(), nullptr);

  // The match starts: the control moves at once, its marker in the next frame.
  RectTransform& game = s.Game(HudControl::JoystickMove);
  // Remembered to show that StartGame alone leaves the marker where it was.
  const Vector3 markerBefore = s.Marker(HudControl::JoystickMove).Position();
  s.settings.StartGame();
  EXPECT_TRUE(s.Logged(LogLevel::Info, "Notdefault"));
  EXPECT_EQ(Pivot(game), target);
  EXPECT_EQ(s.Marker(HudControl::JoystickMove).Position(), markerBefore);
  s.Frame();
  EXPECT_EQ(s.input.StickRestPosition(InfoOf(HudControl::JoystickMove).markerName), target);
  ExpectMarkersOnTheirControls(s);

  // The later calls place the markers again (the rig may still be settling).
  s.Marker(HudControl::JoystickMove).SetPosition({1.0f, 1.0f, 0.0f});
  // The marker was just pushed away to (1, 1), so finding it back on the target proves that a
  // repeated call placed it again.
  s.RunFor(0.25f);
  EXPECT_EQ(s.input.StickRestPosition(InfoOf(HudControl::JoystickMove).markerName), target);
  // By now the repeats must have ended; otherwise they would keep overwriting the markers during
  // play.
  s.RunFor(0.4f);
  EXPECT_FALSE(s.settings.IsInvoking("CallHUDINI"));
  EXPECT_EQ(s.world.log().Count(LogLevel::Error), 0u);

  // In play the stick rests there and takes a finger that lands there.
  s.parts.editorScreen.SetActive(false);
  OnScreenStick& stick = *game.GetComponent<OnScreenStick>();
  s.Frame();
  EXPECT_EQ(stick.Origin(), target);
  // The finger lands 5 units off the rest place in both directions. The move below keeps that
  // offset and adds one radius to the right, which from the landing point is a full push along
  // Horizontal.
  s.input.TouchDown(kFinger, target + Vector2{5.0f, 5.0f});
  s.Frame();
  s.input.TouchMove(kFinger, target + Vector2{5.0f + s.data.joystickRadius, 5.0f});
  s.Frame();
  EXPECT_TRUE(stick.IsHeld());
  EXPECT_FLOAT_EQ(s.input.GetAxis("Horizontal"), 1.0f);
}

TEST(Settings, ResetThenSaveStoresTheDefaultsAndTheMatchKeepsItsControls) {
  LayoutScene s;
  s.Frame();
  s.OpenEditor();
  RectTransform& joystick = s.Editor(HudControl::JoystickMove);
  // The anchored position is what the layout text holds, so the reset is compared in that form and
  // not as a world position.
  const Vector2 authoredAnchored = joystick.AnchoredPosition();
  s.Drag(joystick, {700.0f, 500.0f});
  // The control is still selected after the drag, so its scale changes too and the reset has both
  // place and size to undo.
  s.Press("Bigger");
  s.Press("Save");
  const std::string playerLayout = s.prefs.GetString(Settings::kLayoutKey);
  EXPECT_NE(playerLayout, AuthoredText(s.data));
  EXPECT_EQ(s.prefs.GetInt(Settings::kChangedKey), 1);

  s.Tap(Pivot(joystick));  // selected again, then reset anyway
  s.Press("Reset");
  EXPECT_EQ(joystick.AnchoredPosition(), authoredAnchored);
  EXPECT_EQ(joystick.transform().LocalScale(), Vector3::One());
  EXPECT_EQ(s.prefs.GetString(Settings::kLayoutKey), playerLayout) << "a reset is stored only by saving";

  s.Press("Save");
  EXPECT_EQ(s.prefs.GetString(Settings::kLayoutKey), AuthoredText(s.data));
  // A save after a reset stores the defaults and sets the flag back to 0, so StartGame leaves the
  // match controls alone.
  EXPECT_EQ(s.prefs.GetInt(Settings::kChangedKey), 0);
  // Save must use up this flag, or later saves would count as defaults too.
  EXPECT_FALSE(s.settings.pressedReset);

  const std::vector<Vector3> authored = MatchPlaces(s);
  s.settings.StartGame();
  s.RunFor(1.0f);
  EXPECT_FALSE(s.Logged(LogLevel::Info, "Notdefault"));
  EXPECT_EQ(MatchPlaces(s), authored);

  // A later save without a reset is the player's own again.
  s.Press("Save");
  // Nothing has moved since the reset, yet the flag becomes 1: it records whether a reset came
  // before this save, not whether the numbers differ from the authored ones.
  EXPECT_EQ(s.prefs.GetInt(Settings::kChangedKey), 1);
}

TEST(Settings, ScalingHasNoBoundsAndAMirroredControlReachesTheMatch) {
  LayoutScene s;
  s.Frame();
  s.OpenEditor();
  RectTransform& shoot = s.Editor(HudControl::Shoot);

  // With nothing selected the scale buttons do nothing.
  s.Press("Smaller");
  for (const HudRef<RectTransform>& c : s.settings.UI) {
    EXPECT_EQ(c.Get()->transform().LocalScale().x, 1.0f);
    EXPECT_EQ(c.Get()->transform().LocalScale().y, 1.0f);
  }

  s.Tap(Pivot(shoot));
  const float depth = shoot.transform().LocalScale().z;
  // Each press takes 0.1 from x and y, so ten presses bring 1 down to about 0 and the eleventh
  // gives about -0.1. The repeated subtraction gathers rounding error, hence the tolerance.
  for (int i = 0; i < 10; ++i) s.Press("Smaller");
  const Vector3 tenth = shoot.transform().LocalScale();
  EXPECT_NEAR(tenth.x, 0.0f, 1e-5f);
  EXPECT_NEAR(tenth.y, 0.0f, 1e-5f);
  EXPECT_EQ(tenth.z, depth) << "depth scale untouched";
  s.Press("Smaller");
  EXPECT_NEAR(shoot.transform().LocalScale().x, -0.1f, 1e-5f);
  EXPECT_NEAR(shoot.transform().LocalScale().y, -0.1f, 1e-5f);
  s.Press("Bigger");
  s.Press("Smaller");
  // Read back instead of assuming -0.1, because crossing zero and returning may leave a slightly
  // different float and the match is compared exactly.
  const float mirrored = shoot.transform().LocalScale().x;
  ASSERT_LT(mirrored, 0.0f);

  s.Press("Save");
  s.settings.StartGame();
  // The text holds one scale per control, used for both x and y, and the depth scale becomes 0.
  // Equality can be exact because numbers keep their bits through the text.
  EXPECT_EQ(s.Game(HudControl::Shoot).transform().LocalScale(), (Vector3{mirrored, mirrored, 0.0f}));
  // The editor's second shot follows the first at the match start.
  EXPECT_EQ(s.Editor(HudControl::Shoot2).AnchoredPosition(), shoot.AnchoredPosition());
  EXPECT_EQ(s.Editor(HudControl::Shoot2).transform().LocalScale(), shoot.transform().LocalScale());
}

TEST(Settings, ATouchThatDoesNotBeginOnTheSelectedControlMovesNothing) {
  struct Case {
    const char* name;
    HudControl selected;
    // Gives the point where the finger goes down, and may change the scene first. The midway step
    // runs after the frame of the touch and does nothing unless a case sets it.
    std::function<Vector2(LayoutScene&)> press;
    std::function<void(LayoutScene&)> midway = [](LayoutScene&) {};
  };
  const std::vector<Case> cases = {
      {"outside every control", HudControl::JoystickMove, [](LayoutScene&) { return Vector2{640.0f, 360.0f}; }},
      {"on another control", HudControl::JoystickMove,
       [](LayoutScene& s) { return Pivot(s.Editor(HudControl::Shoot)); }},
      {"on the control while the editor is hidden", HudControl::Dribble,
       [](LayoutScene& s) {
         // Hidden before the touch begins; the position can still be read from the inactive
         // control.
         s.parts.editorScreen.SetActive(false);
         return Pivot(s.Editor(HudControl::Dribble));
       }},
      {"on the control, which then turns edge-on", HudControl::Sprint,
       [](LayoutScene& s) { return Pivot(s.Editor(HudControl::Sprint)); },
       [](LayoutScene& s) { s.Editor(HudControl::Sprint).transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutScene s;
    s.Frame();
    s.OpenEditor();
    RectTransform& selected = s.Editor(c.selected);
    s.Tap(Pivot(selected));
    ASSERT_TRUE(s.settings.currentObject.Is(&selected));
    // Recorded after the selecting tap, so that only the touch under test can cause a difference.
    std::vector<Vector3> before;
    for (const HudRef<RectTransform>& e : s.settings.UI) before.push_back(e.Get()->transform().Position());

    const Vector2 at = c.press(s);
    s.input.TouchDown(kFinger, at);
    s.Frame();
    // In the edge-on case the finger went down exactly on the pivot, so that frame moved nothing.
    // Turned by 90 degrees the control shows no face, and the moves that follow must not shift it.
    c.midway(s);
    for (int i = 1; i <= 3; ++i) {
      s.input.TouchMove(kFinger, at + Vector2{60.0f, 40.0f} * static_cast<float>(i));
      s.Frame();
    }
    std::vector<Vector3> after;
    for (const HudRef<RectTransform>& e : s.settings.UI) after.push_back(e.Get()->transform().Position());
    EXPECT_EQ(after, before);
  }
}

// Each control in turn, Shoot2 among them, is tapped and dragged to a spot
// of its own on a grid, and at the end Shoot2 once more, after the others:
// every one lands where its finger lifted.
TEST(Settings, EveryEditorControlCanBePickedAndDraggedAfterAnother) {
  LayoutScene s;
  s.Frame();
  s.OpenEditor();
  std::vector<size_t> order(kHudControlCount);
  for (size_t i = 0; i < kHudControlCount; ++i) order[i] = i;
  // Shoot2 comes a second time, to show that a control can be picked again after others were
  // selected.
  order.push_back(static_cast<size_t>(HudControl::Shoot2));
  for (size_t step = 0; step < order.size(); ++step) {
    const size_t i = order[step];
    const auto c = static_cast<HudControl>(i);
    SCOPED_TRACE(std::string(kHudControls[i].editorName) + ", step " + std::to_string(step));
    // The grid has four columns 310 apart and rows 230 apart: index 5 is column 1, row 1, which
    // gives (480, 360). The extra step goes to (640, 245), between the two rows and clear of the
    // grid spots.
    const Vector2 to = step < kHudControlCount
                           ? Vector2{170.0f + 310.0f * static_cast<float>(i % 4), 130.0f + 230.0f * static_cast<float>(i / 4)}
                           : Vector2{640.0f, 245.0f};
    s.Drag(s.Editor(c), to);
    EXPECT_TRUE(s.settings.currentObject.Is(&s.Editor(c)));
    EXPECT_NEAR(Pivot(s.Editor(c)).x, to.x, 0.5f);
    EXPECT_NEAR(Pivot(s.Editor(c)).y, to.y, 0.5f);
  }
}

TEST(Settings, TheGenericPickerMakesOnlyTheSelectedControlIgnoreTouches) {
  LayoutScene s;
  s.Frame();
  s.OpenEditor();
  s.Tap(Pivot(s.Editor(HudControl::Shoot2)));
  // Picking through PressButton switches off touches for the chosen control and leaves them on for
  // the others, Shoot2 included although it was selected before.
  s.settings.PressButton(&s.Editor(HudControl::Skill1));
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const auto c = static_cast<HudControl>(i);
    EXPECT_EQ(s.Editor(c).GetComponent<Image>()->raycastTarget, c != HudControl::Skill1) << kHudControls[i].editorName;
  }
  // A picker of its own leaves the raycast targets as they are.
  s.settings.PressedSprint();
  EXPECT_FALSE(s.Editor(HudControl::Skill1).GetComponent<Image>()->raycastTarget);
  EXPECT_TRUE(s.settings.currentObject.Is(&s.Editor(HudControl::Sprint)));
}

TEST(Settings, EveryRestMarkerFollowsItsOwnControl) {
  LayoutScene s;
  std::string text;
  for (const HudControlData& c : s.data.controls) {
    // The same shift for each control keeps their places distinct while differing from the
    // authored ones, so a marker on the wrong control or left behind is noticed.
    LayoutText::AppendField(text, c.position.x + 17.0f);
    LayoutText::AppendField(text, c.position.y + 9.0f);
    LayoutText::AppendField(text, 1.25f);
  }
  // Stored before the first frame, which would otherwise fill the empty store with the authored
  // layout.
  s.prefs.SetString(Settings::kLayoutKey, text);
  s.prefs.SetInt(Settings::kChangedKey, 1);
  // Markers the table does not name, or that are switched off, stay put.
  Transform& rig = s.settings.UITouchRig.Get()->transform();
  GameObject& stranger = s.world.CreateObject("Unrelated", &rig);
  stranger.AddComponent<TouchRestMarker>();
  GameObject& spare = s.world.CreateObject("ShootRestSpare", &rig);
  spare.AddComponent<TouchRestMarker>();
  spare.SetActive(false);
  s.Frame();
  // If both shots stood in one place, swapped markers could not be told apart.
  ASSERT_NE(s.Game(HudControl::Shoot).transform().Position(), s.Game(HudControl::Shoot2).transform().Position());
  const Vector3 strangerAt = stranger.transform().Position();
  const Vector3 spareAt = spare.transform().Position();

  s.settings.StartGame();
  s.Frame();
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const auto c = static_cast<HudControl>(i);
    EXPECT_EQ(s.Game(c).AnchoredPosition(), s.data.controls[i].position + Vector2(17.0f, 9.0f));
    EXPECT_EQ(s.Game(c).transform().LocalScale(), (Vector3{1.25f, 1.25f, 0.0f}));
  }
  ExpectMarkersOnTheirControls(s);
  EXPECT_EQ(stranger.transform().Position(), strangerAt);
  EXPECT_EQ(spare.transform().Position(), spareAt);
  // The log is expected to hold the world position of the editor's Skill1. The searched text stops
  // after y, so the depth may be anything.
  const Vector3 skill1 = s.Editor(HudControl::Skill1).transform().Position();
  EXPECT_TRUE(s.Logged(LogLevel::Info, "(" + LayoutText::FormatNumber(skill1.x) + ", " +
                                           LayoutText::FormatNumber(skill1.y) + ", "));
}

TEST(Settings, DamagedOrShortStoredLayoutsKeepTheGameGoing) {
  std::string shifted;  // every control 5 units right, scale 2
  {
    // A World used just to read the authored places; it is gone before the cases build their own
    // scenes.
    World world;
    for (const HudControlData& c : HudLayoutData::Load(world).controls) {
      LayoutText::AppendField(shifted, c.position.x + 5.0f);
      LayoutText::AppendField(shifted, c.position.y);
      LayoutText::AppendField(shifted, 2.0f);
    }
  }
  // With a first control at (105, 200) the text "105I200I2I" becomes "105I12x200I2I": the number
  // of fields stays the same and one of them no longer parses.
  std::string junkField = shifted;
  junkField.replace(junkField.find('I') + 1, 0, "12x");  // second field becomes "12x<y>"

  struct Case {
    const char* name;
    std::string stored;
    size_t applied;       // leading controls that take the stored places
    const char* warning;  // nullptr: no warning
  };
  const std::vector<Case> cases = {
      {"whole", shifted, kHudControlCount, nullptr},
      {"two controls", "1I2I1.5I3I4I2I", 2, "places for 2 of 8 controls"},
      {"two and a half controls", "1I2I1.5I3I4I2I5I6I", 2, "places for 2 of 8 controls"},
      {"final separator lost", "1I2I1.5", 1, "places for 1 of 8 controls"},
      // A field that is not a number reads 0; the rest of the layout holds.
      {"one field with junk", junkField, kHudControlCount, "is not a number; it reads 0"},
      {"letters", "abcIdefIghiI", 1, "field 0 (\"abc\") is not a number"},
      {"not a number", "nanI0I1I", 1, "is not a number"},
      {"empty fields", std::string(3 * kHudControlCount, 'I'), kHudControlCount, "is not a number"},
      {"no separators at all", "garbage", 0, "places for 0 of 8 controls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutScene s;
    s.prefs.SetString(Settings::kLayoutKey, c.stored);
    // Without the flag StartGame would ignore the stored text and the match half of each case
    // would test nothing.
    s.prefs.SetInt(Settings::kChangedKey, 1);
    std::vector<Vector2> editorBefore;
    std::vector<Vector2> gameBefore;
    for (size_t i = 0; i < kHudControlCount; ++i) {
      // Taken before the first frame shows the stored layout, so these are the authored places
      // that controls without a stored one must keep.
      editorBefore.push_back(s.Editor(static_cast<HudControl>(i)).AnchoredPosition());
      gameBefore.push_back(s.Game(static_cast<HudControl>(i)).AnchoredPosition());
    }

    s.Frame();  // the editor shows the stored layout
    s.settings.StartGame();
    s.RunFor(1.0f);

    // Rebuilds the expected numbers by the rule under test: a field that does not parse counts as
    // 0. The views from Split point into c.stored, which outlives them.
    const std::vector<float> numbers = [&] {
      std::vector<float> out;
      for (std::string_view f : LayoutText::Split(c.stored)) out.push_back(LayoutText::ParseNumber(f).value_or(0.0f));
      return out;
    }();
    for (size_t i = 0; i < kHudControlCount; ++i) {
      const auto control = static_cast<HudControl>(i);
      // The editor's Shoot2 is given Shoot's place when the match starts.
      const bool checkEditor = control != HudControl::Shoot2;
      // Control i owns fields 3i, 3i + 1 and 3i + 2. In "1I2I1.5I3I4I2I" the second control reads
      // fields 3 to 5: place (3, 4), scale 2. Eight fields still cover just two controls, since a
      // partial group is not applied.
      if (i < c.applied) {
        const Vector2 stored{numbers[3 * i], numbers[3 * i + 1]};
        if (checkEditor) {
          EXPECT_EQ(s.Editor(control).AnchoredPosition(), stored) << i;
        }
        EXPECT_EQ(s.Game(control).AnchoredPosition(), stored) << i;
        EXPECT_EQ(s.Game(control).transform().LocalScale().x, numbers[3 * i + 2]) << i;
      } else {
        // Controls past the stored ones keep both place and scale, so a short layout never pulls
        // them to the origin.
        if (checkEditor) {
          EXPECT_EQ(s.Editor(control).AnchoredPosition(), editorBefore[i]) << i;
        }
        EXPECT_EQ(s.Game(control).AnchoredPosition(), gameBefore[i]) << i;
        EXPECT_EQ(s.Game(control).transform().LocalScale(), Vector3::One()) << i;
      }
    }
    ExpectMarkersOnTheirControls(s);
    if (c.warning)
      EXPECT_TRUE(s.Logged(LogLevel::Warning, c.warning));
    else
      EXPECT_EQ(s.world.log().Count(LogLevel::Warning), 0u);
    EXPECT_EQ(s.prefs.GetString(Settings::kLayoutKey), c.stored) << "only a save replaces the stored text";
  }
}

TEST(Settings, ALayoutOfThreeControlsIsNineNumbersEachFollowedByI) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Canvas");
  // Settings is made without the builder here, so its control list is filled by hand below. That
  // must happen before the step, which writes the layout of whatever the list holds.
  Settings& settings = world.CreateObject("Settings").AddComponent<Settings>();
  const std::vector<std::pair<Vector2, float>> places = {{{10, 20}, 1.0f}, {{-30.5f, 0}, 2.0f}, {{0.25f, 1e-8f}, 0.5f}};
  for (const auto& [position, scale] : places) {
    Image& image = UiBuilder::AddImage(canvas.transform(), "Control", position, {50, 50});
    image.transform().SetLocalScale({scale, scale, 1.0f});
    settings.UI.push_back(&image.rectTransform());
  }
  world.Step(kFrame);
  // The last number has its separator too, and the tiny value is written with an exponent instead
  // of being rounded to 0.
  EXPECT_EQ(world.Service<PlayerPrefs>().GetString(Settings::kLayoutKey), "10I20I1I-30.5I0I2I0.25I1e-08I0.5I");
}

TEST(Settings, InMatchControlsHoldTheGameplayInputNames) {
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const HudControlInfo& info = kHudControls[i];
    SCOPED_TRACE(info.gameName);
    // A fresh scene per control, so a button or key held by one cannot satisfy the check of the
    // next.
    LayoutScene s;
    s.Frame();
    // The controls show (and take fingers) once a first finger has touched.
    s.Tap({1.0f, 1.0f});
    const Vector2 at = Pivot(s.Game(static_cast<HudControl>(i)));
    s.input.TouchDown(kFinger, at);
    s.Frame();
    if (info.stick) {
      // One radius straight down from the landing point is a full push, which reads as -1 on
      // Vertical.
      s.input.TouchMove(kFinger, at + Vector2{0.0f, -s.data.joystickRadius});
      s.Frame();
      EXPECT_FLOAT_EQ(s.input.GetAxis("Vertical"), -1.0f);
      continue;
    }
    // A control may feed a button, a key or both; an empty name or KeyCode::None means it has none
    // of that kind.
    if (!info.buttonName.empty()) {
      EXPECT_TRUE(s.input.GetButton(info.buttonName));
    }
    if (info.key != KeyCode::None) {
      EXPECT_TRUE(s.input.GetKey(info.key));
    }
    s.input.TouchUp(kFinger, at);
    s.Frame();
    if (!info.buttonName.empty()) {
      EXPECT_TRUE(s.input.GetButtonUp(info.buttonName));
    }
    if (info.key != KeyCode::None) {
      EXPECT_TRUE(s.input.GetKeyUp(info.key));
    }
  }
}

TEST(Settings, AMatchHudBuiltLaterIsFoundByName) {
  LayoutScene s;
  s.prefs.SetString(Settings::kLayoutKey, "300I250I1.5I");
  s.prefs.SetInt(Settings::kChangedKey, 1);
  s.Frame();
  s.world.Destroy(s.parts.matchHud.gameObject());
  // After this frame the reference to the destroyed joystick reads as null instead of pointing at
  // a dead object.
  s.Frame();
  EXPECT_EQ(s.settings.JoystickMoveGame.Get(), nullptr);
  s.settings.StartGame();  // nothing to move, nothing to crash
  // Lets the repeated marker calls run as well while there is no match HUD to find.
  s.RunFor(0.6f);

  HudLayoutBuilder::BuildMatchHud(s.world, s.data);
  s.settings.StartGame();
  s.Frame();
  RectTransform& joystick = s.Game(HudControl::JoystickMove);
  // The reference must now hold the new joystick, which StartGame could find only by its name.
  EXPECT_TRUE(s.settings.JoystickMoveGame.Is(&joystick));
  EXPECT_EQ(joystick.AnchoredPosition(), (Vector2{300.0f, 250.0f}));
  EXPECT_EQ(s.input.StickRestPosition(InfoOf(HudControl::JoystickMove).markerName), Pivot(joystick));
}

// Calls InvokeNextFrame from its own Update, once.
class CallsFromUpdate : public Component {
 public:
  Settings* settings = nullptr;
  uint64_t calledIn = 0;
  uint64_t ranIn = 0;

 protected:
  void Update() override {
    // Zero means not called yet, so the request is made in the first Update and not repeated.
    if (calledIn) return;
    calledIn = world().time().frameCount;
    // The callback keeps a pointer to this component, so the component must still exist in the
    // next frame.
    settings->InvokeNextFrame([this] { ranIn = world().time().frameCount; }, "Probe");
  }
};

TEST(Settings, InvokeNextFrameRunsInTheNextFrameAndRefusesASwitchedOffObject) {
  LayoutScene s;
  CallsFromUpdate& probe = s.world.CreateObject("Probe").AddComponent<CallsFromUpdate>();
  probe.settings = &s.settings;
  s.Frame();
  EXPECT_NE(probe.calledIn, 0u);
  EXPECT_EQ(probe.ranIn, 0u) << "not later in the same frame";
  s.Frame();
  EXPECT_EQ(probe.ranIn, probe.calledIn + 1);

  bool ran = false;
  s.settings.gameObject().SetActive(false);
  // A switched-off object drops the request and logs an error with the given name. The callback
  // refers to a local variable, which lives until the end of the test.
  s.settings.InvokeNextFrame([&] { ran = true; }, "CallHUDINI");
  // At least six frames pass, well beyond the single frame an accepted call would wait.
  s.RunFor(0.1f);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(s.Logged(LogLevel::Error, "Trying to invoke CallHUDINI but it doesnt seem to exist"));
}

}  // namespace
}  // namespace soccer
