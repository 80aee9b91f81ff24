/*
 * Checks the UI elements' own state without any pointer input: where rectangles land on screen,
 * how tagged text splits into styled runs, and how controls store values and raise events. Each
 * test builds its elements through UiBuilder in a fresh World, changes them by setters or public
 * fields, then reads the result back. Layout tests set the screen size on the world's UiSystem and
 * compare screen rectangles in pixels. Control tests record event arguments in a vector, so the
 * number and order of calls are checked as well as the final value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

namespace soccer {
namespace {

// x and y are the lower-left corner, with y growing upwards: a 100 px high panel held 10 px below
// the top of a 720 px screen has y = 610.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

// A HUD laid out once and then shown on two screens: anchored elements must
// stay pinned to their corners and edges, with their anchored positions kept.
TEST(UiLayout, AnchorsAndPivotFollowTheScreen) {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");

  // Top-right corner, 10 px in from both edges.
  RectTransform& corner = UiBuilder::AddRect(canvas.transform(), "Corner", {}, {200, 100});
  // Both anchors sit on one point, so the size stays 200 x 100 and the anchored position runs from
  // that point to the pivot. At 1280 wide the right edge is at 1270 and the left at 1070.
  corner.SetAnchors({1, 1}, {1, 1});
  corner.SetPivot({1, 1});
  corner.SetAnchoredPosition({-10, -10});
  // A bar along the bottom, 20 px from the sides and from the bottom edge.
  RectTransform& bar = UiBuilder::AddRect(canvas.transform(), "Bar", {}, {});
  bar.SetAnchors({0, 0}, {1, 0});
  bar.SetPivot({0.5f, 0});
  // The anchors span the parent's width, so the x delta is added to that width: 1280 - 40 = 1240.
  // Vertically they coincide, so 80 is the height itself. The centred pivot splits the missing 40
  // px evenly between the sides.
  bar.SetSizeDelta({-40, 80});
  bar.SetAnchoredPosition({0, 20});
  // Inside the corner panel, 5 px from its bottom-left.
  RectTransform& child = UiBuilder::AddRect(corner.transform(), "Child", {}, {50, 50});
  child.SetAnchors({0, 0}, {0, 0});
  child.SetPivot({0, 0});
  child.SetAnchoredPosition({5, 5});

  struct Screen {
    float w, h;
  };
  // The elements are not touched between the two sizes; changing the screen size alone must move
  // them.
  for (const Screen s : {Screen{1280, 720}, Screen{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    ui.SetScreenSize({s.w, s.h});
    ExpectRect(canvas.rectTransform().ScreenRect(), 0, 0, s.w, s.h);
    ExpectRect(corner.ScreenRect(), s.w - 210, s.h - 110, 200, 100);
    ExpectRect(bar.ScreenRect(), 20, 20, s.w - 40, 80);
    ExpectRect(child.ScreenRect(), s.w - 205, s.h - 105, 50, 50);
    EXPECT_EQ(corner.AnchoredPosition(), Vector2(-10, -10));
    EXPECT_EQ(bar.AnchoredPosition(), Vector2(0, 20));
  }

  // The Transform's scale scales the rectangle about its pivot (the corner).
  corner.transform().SetLocalScale({0.5f, 0.5f, 1});
  // The pivot stays at (1910, 1070). Half of 200 x 100 extends left and down from it, giving a
  // lower-left corner of (1810, 1020).
  ExpectRect(corner.ScreenRect(), 1920 - 110, 1080 - 60, 100, 50);
  // The parent's scale also shrinks the child's 5 px offset to 2.5 and its 50 px sides to 25.
  ExpectRect(child.ScreenRect(), 1920 - 110 + 2.5f, 1080 - 60 + 2.5f, 25, 25);
}

TEST(UiLayout, ReferenceResolutionScalesTheCanvas) {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720}, 0.5f);
  RectTransform& box = UiBuilder::AddRect(canvas.transform(), "Box", {100, 0}, {100, 100});

  ui.SetScreenSize({1920, 1080});
  EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.5f);
  // The box's centre is 100 units right of the screen's centre, 150 px at scale 1.5. Its left edge
  // is therefore 960 + 150 - 75 = 1035.
  ExpectRect(box.ScreenRect(), 960 + 150 - 75, 540 - 75, 150, 150);

  // Twice as wide, same height: halfway between the width fit (2) and the
  // height fit (1) in log space.
  ui.SetScreenSize({2560, 720});
  // 2 to the power 0.5 is about 1.414. A plain average of the two fits would give 1.5, so this
  // tells the two blends apart.
  EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(2.0f), 1e-5f);
}

// The layout editor moves a control by its world position and stores its
// anchored position: the two must agree under a scaled canvas.
TEST(UiLayout, WorldPositionAndAnchoredPositionAgree) {
  World world;
  world.Service<UiSystem>().SetScreenSize({1280, 720});
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");
  canvas.SetScaleFactor(2.0f);
  RectTransform& stick = UiBuilder::AddRect(canvas.transform(), "Stick", {}, {100, 100});
  stick.SetAnchors({0, 0}, {0, 0});
  stick.SetAnchoredPosition({100, 50});
  // Canvas units times the scale factor of 2: (100, 50) becomes (200, 100).
  EXPECT_EQ(stick.transform().Position(), Vector3(200, 100, 0));

  stick.transform().SetPosition({300, 200, 0});
  // The way back divides by the same factor, (300, 200) to (150, 100). Storing the world value
  // unscaled would double the offset when it is next applied.
  EXPECT_EQ(stick.AnchoredPosition(), Vector2(150, 100));
  ExpectRect(stick.ScreenRect(), 200, 100, 200, 200);
}

// --- rich text ---

struct RunCase {
  const char* name;
  std::string text;
  std::string plain;
  // The expected pieces in order; their texts joined together give plain.
  std::vector<std::pair<std::string, TextStyle>> runs;
};

TEST(UiRichText, ParsesTagsAndShowsMalformedOnesLiterally) {
  const TextStyle base{Color::White(), 20, false, false};
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue = *Color::ParseHtml("#307AFF");
  const auto with = [&](Color c, int size = 20, bool b = false, bool i = false) { return TextStyle{c, size, b, i}; };
  // A tag counts only with a known name, a valid value and a matching closer; otherwise it stays
  // as text and merges with its neighbours into one run. In the crossed case the b pair matches
  // first, so the i opener inside it finds no closer before </b> and is shown in bold, and </i> is
  // left over as a stray.
  const std::vector<RunCase> cases = {
      {"colour", "<color=#FF0000>red</color> plain", "red plain", {{"red", with(red)}, {" plain", base}}},
      {"nested colours", "<color=red>a<color=#0F0>b</color>c</color>", "abc",
       {{"a", with(red)}, {"b", with(green)}, {"c", with(red)}}},
      {"bold italic size", "<b>x<i>y</i></b><size=30>z</size>", "xyz",
       {{"x", with(Color::White(), 20, true)}, {"y", with(Color::White(), 20, true, true)},
        {"z", with(Color::White(), 30)}}},
      {"quoted value", "<color=\"red\">q</color>", "q", {{"q", with(red)}}},
      {"scorer line", "进球: \n<color=#307AFF>Player1234</color>\n85", "进球: \nPlayer1234\n85",
       {{"进球: \n", base}, {"Player1234", with(blue)}, {"\n85", base}}},
      {"bad colour value", "<color=#ZZZ>x</color>", "<color=#ZZZ>x</color>", {{"<color=#ZZZ>x</color>", base}}},
      {"unknown tag", "<u>x</u>", "<u>x</u>", {{"<u>x</u>", base}}},
      {"never closed", "<b>open", "<b>open", {{"<b>open", base}}},
      {"stray closer", "a</color>", "a</color>", {{"a</color>", base}}},
      {"comparison signs", "1 < 2 > 0", "1 < 2 > 0", {{"1 < 2 > 0", base}}},
      {"crossed tags", "<b><i>x</b></i>", "<i>x</i>", {{"<i>x", with(Color::White(), 20, true)}, {"</i>", base}}},
      {"size out of range", "<size=100000>x</size>", "<size=100000>x</size>", {{"<size=100000>x</size>", base}}},
      {"empty", "<color=red></color>", "", {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TextRun> runs = RichText::Parse(c.text, base);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].first);
      EXPECT_EQ(runs[i].style, c.runs[i].second) << "run " << i;
    }
    EXPECT_EQ(RichText::Strip(c.text), c.plain);
  }
}

TEST(UiRichText, TextElementReparsesOnlyWhatChanged) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");
  Text& label = UiBuilder::AddText(canvas.transform(), "Notice", "<color=red>开球</color>", {}, {200, 40}, 30);
  EXPECT_EQ(label.PlainText(), "开球");
  ASSERT_EQ(label.Runs().size(), 1u);
  EXPECT_EQ(label.Runs()[0].style.size, 30);
  // A bare assignment with no refresh call after it: the next read has to notice the new text. The
  // same goes for richText below.
  label.text = "<b>进球 +400</b>";
  EXPECT_EQ(label.PlainText(), "进球 +400");
  EXPECT_TRUE(label.Runs()[0].style.bold);
  label.richText = false;
  EXPECT_EQ(label.PlainText(), "<b>进球 +400</b>");
}

// --- selectables: notify and without notify ---

TEST(UiSelectables, ToggleNotifiesOnlyWhenAskedAndOnChange) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Toggle& toggle = UiBuilder::AddToggle(canvas.transform(), "Shadows", "阴影", {}, {160, 30});
  std::vector<bool> seen;
  toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

  toggle.SetIsOn(true);
  toggle.SetIsOn(true);
  // Silent, yet the value and the check mark still change. It also makes the next SetIsOn(true) a
  // real change, which is why a second true is recorded.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FALSE(toggle.graphic()->Enabled());
  toggle.SetIsOn(true);
  EXPECT_TRUE(toggle.graphic()->Enabled());
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

// A listener that refuses a choice switches the toggle straight back off:
// the event runs again inside itself and both calls must be seen in order.
TEST(UiSelectables, ListenerMaySwitchItsOwnToggleBack) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Toggle& toggle = UiBuilder::AddToggle(canvas.transform(), "Celebration", "Dance", {}, {160, 30});
  std::vector<bool> seen;
  toggle.onValueChanged.AddListener([&](bool on) {
    seen.push_back(on);
    // The inner call passes false, so the condition ends the recursion after one level.
    if (on) toggle.SetIsOn(false);
  });
  toggle.SetIsOn(true);
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(UiSelectables, ToggleGroupKeepsOneOn) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  ToggleGroup& group = canvas.gameObject().AddComponent<ToggleGroup>();
  Toggle& a = UiBuilder::AddToggle(canvas.transform(), "A", "A", {0, 0}, {100, 30}, true);
  Toggle& b = UiBuilder::AddToggle(canvas.transform(), "B", "B", {0, 40}, {100, 30});
  a.SetGroup(&group);
  b.SetGroup(&group);
  std::vector<std::string> seen;
  a.onValueChanged.AddListener([&](bool on) { seen.push_back(std::string("a") + (on ? "+" : "-")); });
  b.onValueChanged.AddListener([&](bool on) { seen.push_back(std::string("b") + (on ? "+" : "-")); });

  b.SetIsOn(true);
  // The toggle being replaced reports first, so a listener on b already finds a switched off.
  EXPECT_EQ(seen, (std::vector<std::string>{"a-", "b+"}));
  b.SetIsOn(false);  // the last one on stays on
  EXPECT_TRUE(b.IsOn());
  // Silence covers the whole group: b goes off as a result and raises no event either, so the
  // count below stays at 2.
  a.SetIsOnWithoutNotify(true);
  EXPECT_FALSE(b.IsOn());
  EXPECT_EQ(seen.size(), 2u);
  group.allowSwitchOff = true;
  a.SetIsOn(false);
  EXPECT_FALSE(group.AnyTogglesOn());
}

TEST(UiSelectables, SliderClampsRoundsAndNotifiesOnChange) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Slider& slider = UiBuilder::AddSlider(canvas.transform(), "Gradient", {}, {200, 20}, 0, 10, 0);
  slider.SetWholeNumbers(true);
  std::vector<float> seen;
  slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  slider.SetValue(3.6f);   // rounds to 4
  slider.SetValue(4.2f);   // still 4: no event
  slider.SetValueWithoutNotify(7);
  // Compared with the silently set 7, not with the last value announced, so 10 is a change and
  // raises an event.
  slider.SetValue(20);     // clamps to 10
  slider.SetMaxValue(5);   // the value follows the range, with an event
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 5}));
  EXPECT_FLOAT_EQ(slider.Value(), 5);

  // The range has to grow before the value is read as a fraction: 5 of 0 to 20 is 0.25, while
  // under the old maximum of 5 it would be 1.
  slider.SetMaxValue(20);
  slider.SetValueWithoutNotify(5);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.25f);
  // The fill shows the value: a quarter of the slider's width.
  EXPECT_NEAR(slider.FillRect()->ScreenRect().width, 50.0f, 1e-3f);
}

TEST(UiSelectables, DropdownClampsAndShowsTheChosenOption) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Options");
  Dropdown& dropdown = UiBuilder::AddDropdown(canvas.transform(), "Resolution",
                                              {"低 (640x360)", "中 (960x540)", "高 (1280x720)"}, {}, {200, 30});
  std::vector<int> seen;
  dropdown.onValueChanged.AddListener([&](int v) { seen.push_back(v); });

  EXPECT_EQ(dropdown.captionText()->text, "低 (640x360)");
  dropdown.SetValueWithoutNotify(2);
  EXPECT_EQ(dropdown.captionText()->text, "高 (1280x720)");
  dropdown.SetValue(7);   // clamps to 2: unchanged, no event
  dropdown.SetValue(-3);  // clamps to 0
  dropdown.SetValue(1);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_EQ(dropdown.captionText()->text, "中 (960x540)");

  // The value drops from 1 to 0 here without an event; the count at the end would otherwise be 3.
  dropdown.ClearOptions();
  EXPECT_EQ(dropdown.Value(), 0);
  EXPECT_EQ(dropdown.captionText()->text, "");
  dropdown.SetValue(1);  // nothing to choose from
  EXPECT_EQ(seen.size(), 2u);
}

// --- input fields ---

TEST(UiInputField, TypedTextIsCheckedPerContentType) {
  struct Case {
    ContentType type;
    // 0 means no limit. Characters are counted, not bytes: with a limit of 3, three Chinese
    // characters fit although they take nine bytes in UTF-8.
    int limit;
    std::string typed;
    std::string expected;
  };
  // A minus is accepted only in first place and a decimal point only once. Backspace removes a
  // whole character and does nothing on empty text, so "12" with three backspaces and a 7 gives
  // "7". Two literals are split after a hex escape because the c or b that follows is itself a hex
  // digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {ContentType::IntegerNumber, 0, "12a3", "123"},
      {ContentType::IntegerNumber, 0, "-5-", "-5"},
      {ContentType::IntegerNumber, 0, "5-", "5"},
      {ContentType::DecimalNumber, 0, "3.1.4", "3.14"},
      {ContentType::DecimalNumber, 0, "-0.5", "-0.5"},
      {ContentType::DecimalNumber, 0, "abc", ""},
      {ContentType::Alphanumeric, 0, "ab c_1!", "abc1"},
      {ContentType::Standard, 0, "a\tb\x01" "c", "abc"},
      {ContentType::Standard, 0, "bad\xff\xfe" "byte", "badbyte"},
      {ContentType::Standard, 3, "玩家一二", "玩家一"},
      {ContentType::Standard, 0, "玩家\b", "玩"},
      {ContentType::IntegerNumber, 0, "12\b\b\b7", "7"},
  };
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  InputField& field = UiBuilder::AddInputField(canvas.transform(), "Field", "...", {}, {200, 30});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // One field serves all the cases, so it is emptied first; leftover text would count towards
    // the limit and affect where a minus or point is allowed.
    field.SetTextWithoutNotify("");
    field.contentType = c.type;
    field.characterLimit = c.limit;
    field.ProcessTyped(c.typed);
    EXPECT_EQ(field.GetText(), c.expected);
    EXPECT_EQ(field.textComponent()->text, c.expected);
  }
}

TEST(UiInputField, TextSetByCodeIsFilteredAndEventsFire) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Options");
  InputField& field = UiBuilder::AddInputField(canvas.transform(), "SensX", "3", {}, {120, 30});
  field.contentType = ContentType::IntegerNumber;
  std::vector<std::string> changed, ended;
  field.onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
  field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

  EXPECT_TRUE(field.placeholder()->Enabled());
  field.SetText("12ab");
  EXPECT_EQ(field.GetText(), "12");
  EXPECT_FALSE(field.placeholder()->Enabled());
  field.ProcessTyped("x");  // refused: no change, no event
  // The newline ends the edit and is not stored: one change event with "123", then one end event
  // with the same text.
  field.ProcessTyped("3\n");
  EXPECT_EQ(changed, (std::vector<std::string>{"12", "123"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"123"}));

  // From here typed characters are dropped, although a digit would fit the content type.
  field.interactable = false;
  field.ProcessTyped("4");
  EXPECT_EQ(field.GetText(), "123");
}

// --- events ---

class Listener : public Component {
 public:
  int calls = 0;
};

TEST(UiEvents, ListenerOfADestroyedComponentIsSkipped) {
  World world;
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Toggle& toggle = UiBuilder::AddToggle(canvas.transform(), "T", "T", {}, {100, 30});
  GameObject& owner = world.CreateObject("Owner");
  Listener& listener = owner.AddComponent<Listener>();
  int plain = 0;
  // The component is passed along with the callback so that the event can tell when it is gone.
  // The lambda holds only a reference, which dangles once the owner is destroyed.
  toggle.onValueChanged.AddListener(listener, [&listener](bool) { ++listener.calls; });
  toggle.onValueChanged.AddListener([&](bool) { ++plain; });
  toggle.SetIsOn(true);
  EXPECT_EQ(listener.calls, 1);

  world.Destroy(owner);
  toggle.SetIsOn(false);  // must not touch the freed listener
  // The callback added without an owner keeps running, once for each of the two changes.
  EXPECT_EQ(plain, 2);

  // Removing every listener mid-pass still finishes the pass in progress.
  int second = 0;
  toggle.onValueChanged.RemoveAllListeners();
  // Removes itself too while it is being called. The second listener still runs in this pass, but
  // no longer in the one started by SetIsOn(false), so its count stops at 1.
  toggle.onValueChanged.AddListener([&](bool) { toggle.onValueChanged.RemoveAllListeners(); });
  toggle.onValueChanged.AddListener([&](bool) { ++second; });
  toggle.SetIsOn(true);
  toggle.SetIsOn(false);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(toggle.onValueChanged.ListenerCount(), 0u);
}

}  // namespace
}  // namespace soccer
