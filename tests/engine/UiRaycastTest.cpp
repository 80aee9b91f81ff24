#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

namespace soccer {
namespace {

constexpr Vector2 kCentre{640, 360};

std::vector<std::string> Names(const std::vector<UiRaycastHit>& hits) {
  std::vector<std::string> names;
  for (const UiRaycastHit& h : hits) names.push_back(h.gameObject->Name());
  return names;
}

// Two canvases stacked over the screen centre: a panel holding a smaller
// front image, and a popup on a canvas sorted above.
struct Stack {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& back = UiBuilder::AddCanvas(world, "Back", 0);
  Image& panel = UiBuilder::AddImage(back.transform(), "Panel", {}, {400, 400});
  Image& front = UiBuilder::AddImage(panel.transform(), "Front", {}, {200, 200});
  Canvas& top = UiBuilder::AddCanvas(world, "Top", 1);
  Image& popup = UiBuilder::AddImage(top.transform(), "Popup", {}, {100, 100});
};

TEST(UiRaycast, TopmostFirstRespectingFlagsAndGroups) {
  struct Case {
    const char* name;
    std::function<void(Stack&)> change;
    std::vector<std::string> expected;
    Vector2 point = kCentre;
  };
  const std::vector<Case> cases = {
      {"as built", [](Stack&) {}, {"Popup", "Front", "Panel"}},
      {"popup canvas sorted below", [](Stack& s) { s.top.sortingOrder = -1; }, {"Front", "Panel", "Popup"}},
      {"front inactive", [](Stack& s) { s.front.gameObject().SetActive(false); }, {"Popup", "Panel"}},
      {"panel inactive hides its child", [](Stack& s) { s.panel.gameObject().SetActive(false); }, {"Popup"}},
      {"popup not a raycast target", [](Stack& s) { s.popup.raycastTarget = false; }, {"Front", "Panel"}},
      {"front image disabled", [](Stack& s) { s.front.SetEnabled(false); }, {"Popup", "Panel"}},
      {"top canvas disabled", [](Stack& s) { s.top.SetEnabled(false); }, {"Front", "Panel"}},
      {"group on the panel lets hits through",
       [](Stack& s) { s.panel.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; },
       {"Popup"}},
      {"child group ignoring its parents blocks again",
       [](Stack& s) {
         s.panel.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
         s.front.gameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;
       },
       {"Popup", "Front"}},
      {"a later sibling is above an earlier one's children",
       [](Stack& s) { UiBuilder::AddImage(s.back.transform(), "Sibling", {}, {50, 50}); },
       {"Popup", "Sibling", "Front", "Panel"}},
      {"front mirrored and flattened, as the layout editor can leave it",
       [](Stack& s) { s.front.transform().SetLocalScale({-0.1f, -0.1f, 0}); }, {"Popup", "Front", "Panel"}},
      {"front scaled to nothing", [](Stack& s) { s.front.transform().SetLocalScale(Vector3::Zero()); },
       {"Popup", "Panel"}},
      {"world-space canvas is never hit", [](Stack& s) { s.top.SetRenderMode(RenderMode::WorldSpace); },
       {"Front", "Panel"}},
      {"beside the popup", [](Stack&) {}, {"Front", "Panel"}, kCentre + Vector2{75, 0}},
      {"on the popup's edge", [](Stack&) {}, {"Popup", "Front", "Panel"}, kCentre + Vector2{50, 50}},
      {"outside everything", [](Stack&) {}, {}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stack s;
    c.change(s);
    EXPECT_EQ(Names(s.ui.RaycastAll(c.point)), c.expected);
  }
}

// Only the root canvases sorted strictly above the bound are walked; the
// order among them is RaycastAll's, and a graphic under several of the
// points is one hit.
TEST(UiRaycast, AboveASortingOrderSkipsTheCanvasesAtOrBelowIt) {
  Stack s;
  Canvas& over = UiBuilder::AddCanvas(s.world, "Over", 5);
  UiBuilder::AddImage(over.transform(), "Cover", {}, {300, 300});
  const Vector2 centre[] = {kCentre};
  std::vector<UiRaycastHit> hits;
  s.ui.RaycastAllAbove(centre, 0, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Cover", "Popup"}));
  s.ui.RaycastAllAbove(centre, 1, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Cover"}));
  s.ui.RaycastAllAbove(centre, 5, hits);
  EXPECT_TRUE(hits.empty());
  s.ui.RaycastAllAbove(centre, -1, hits);
  EXPECT_EQ(Names(hits), Names(s.ui.RaycastAll(kCentre)));

  // Beside the popup and on it: the popup once, the cover once.
  const Vector2 two[] = {kCentre + Vector2{75, 0}, kCentre, kCentre + Vector2{10, 10}};
  s.ui.RaycastAllAbove(two, 0, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Cover", "Popup"}));
  const Vector2 none[] = {{10, 10}, {1200, 700}};
  s.ui.RaycastAllAbove(none, -1, hits);
  EXPECT_TRUE(hits.empty());
}

TEST(UiRaycast, DrawListIsBackToFrontWithGroupAlpha) {
  Stack s;
  s.panel.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  s.front.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  Toggle& toggle = UiBuilder::AddToggle(s.top.transform(), "Toggle", "T", {0, -200}, {100, 30});
  const std::vector<UiDrawItem> items = s.ui.DrawList();
  std::vector<std::string> names;
  for (const UiDrawItem& i : items) names.push_back(i.graphic->gameObject().Name());
  // The toggle is off: its check mark is not drawn.
  EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Front", "Popup", "Background", "Label"}));
  EXPECT_FLOAT_EQ(items[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(items[1].alpha, 0.25f);
  toggle.interactable = false;
  EXPECT_EQ(s.ui.DrawList()[3].tint, toggle.colors.disabled);
}

// --- screen point to rectangle ---

TEST(UiRaycast, ScreenPointToScaledAndOffsetRectangle) {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");
  canvas.SetScaleFactor(2.0f);
  RectTransform& rect = UiBuilder::AddRect(canvas.transform(), "Control", {}, {100, 50});
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetAnchoredPosition({100, 50});
  rect.transform().SetLocalScale({1.5f, 1.5f, 1});
  // Pivot at (200, 100) on screen; three screen pixels per local unit.

  const std::optional<Vector2> inside = ui.ScreenPointToLocalPointInRectangle(rect, {260, 130});
  ASSERT_TRUE(inside);
  EXPECT_NEAR(inside->x, 20.0f, 1e-4f);
  EXPECT_NEAR(inside->y, 10.0f, 1e-4f);
  EXPECT_TRUE(ui.RectangleContainsScreenPoint(rect, {260, 130}));

  // Off the rectangle, still on its plane.
  const std::optional<Vector2> outside = ui.ScreenPointToLocalPointInRectangle(rect, {400, 100});
  ASSERT_TRUE(outside);
  EXPECT_NEAR(outside->x, 200.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(outside->y, 0.0f, 1e-4f);
  EXPECT_FALSE(ui.RectangleContainsScreenPoint(rect, {400, 100}));

  const std::optional<Vector3> world3 = ui.ScreenPointToWorldPointInRectangle(rect, {400, 100});
  ASSERT_TRUE(world3);
  EXPECT_EQ(*world3, Vector3(400, 100, 0));

  // Scaled to nothing: there is still a plane, but no local point on it.
  rect.transform().SetLocalScale({0, 0, 0});
  EXPECT_FALSE(ui.ScreenPointToLocalPointInRectangle(rect, {200, 100}));
  EXPECT_TRUE(ui.ScreenPointToWorldPointInRectangle(rect, {200, 100}));
  EXPECT_FALSE(ui.RectangleContainsScreenPoint(rect, {200, 100}));
}

TEST(UiRaycast, ScreenPointToTurnedRectangle) {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");
  RectTransform& rect = UiBuilder::AddRect(canvas.transform(), "Dial", {}, {100, 20});

  // A quarter turn in the screen's plane: the rectangle's x axis points up.
  rect.transform().SetLocalEulerAngles({0, 0, 90});
  const std::optional<Vector2> up = ui.ScreenPointToLocalPointInRectangle(rect, kCentre + Vector2{0, 40});
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->x, 40.0f, 1e-3f);
  EXPECT_NEAR(up->y, 0.0f, 1e-3f);
  EXPECT_TRUE(ui.RectangleContainsScreenPoint(rect, kCentre + Vector2{0, 40}));
  EXPECT_FALSE(ui.RectangleContainsScreenPoint(rect, kCentre + Vector2{40, 0}));

  // Tilted back: the point lands deeper in the plane.
  rect.transform().SetLocalEulerAngles({45, 0, 0});
  const std::optional<Vector3> tilted = ui.ScreenPointToWorldPointInRectangle(rect, kCentre + Vector2{0, 10});
  ASSERT_TRUE(tilted);
  EXPECT_NEAR(std::fabs(tilted->z), 10.0f, 1e-3f);

  // Edge-on to the screen: no point at all.
  rect.transform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(ui.ScreenPointToWorldPointInRectangle(rect, kCentre));

  rect.transform().SetLocalEulerAngles({0, 0, 0});
  canvas.SetRenderMode(RenderMode::WorldSpace);
  EXPECT_FALSE(ui.ScreenPointToLocalPointInRectangle(rect, kCentre));
}

// --- pointer dispatch ---

struct Menu {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Button& join = UiBuilder::AddButton(canvas.transform(), "Join", "加入", {0, 0}, {200, 60});
  int clicks = 0;
  Menu() {
    join.onClick.AddListener([this] { ++clicks; });
  }
};

TEST(UiPointer, ClickNeedsDownAndUpOnTheSameButton) {
  Menu m;
  m.ui.Click(kCentre);  // lands on the label, which belongs to the button
  EXPECT_EQ(m.clicks, 1);

  m.ui.PointerDown(kCentre);
  EXPECT_TRUE(m.join.IsPressed());
  EXPECT_EQ(m.join.CurrentTint(), m.join.colors.pressed);
  m.ui.PointerMove({10, 10});
  m.ui.PointerUp({10, 10});
  EXPECT_FALSE(m.join.IsPressed());
  m.ui.PointerDown({10, 10});
  m.ui.PointerUp(kCentre);
  EXPECT_EQ(m.clicks, 1);

  // A cancelled touch never clicks.
  m.ui.PointerDown(kCentre, 3);
  m.ui.PointerCancel(3);
  EXPECT_EQ(m.clicks, 1);
}

TEST(UiPointer, NonInteractableButtonsSwallowClicks) {
  Menu m;
  Button& cover = UiBuilder::AddButton(m.canvas.transform(), "Cover", "", {50, 0}, {200, 60});
  int coverClicks = 0;
  cover.onClick.AddListener([&] { ++coverClicks; });
  cover.interactable = false;

  m.ui.Click(kCentre + Vector2{20, 0});  // both overlap here; the cover is on top
  m.ui.Click(kCentre + Vector2{-90, 0});  // only the join button
  EXPECT_EQ(coverClicks, 0);
  EXPECT_EQ(m.clicks, 1);

  // A panel made non-interactable (while disconnecting) stops its buttons.
  m.canvas.gameObject().AddComponent<CanvasGroup>().interactable = false;
  m.ui.Click(kCentre + Vector2{-90, 0});
  EXPECT_FALSE(m.ui.Click(m.join));
  EXPECT_EQ(m.clicks, 1);
}

TEST(UiPointer, ListenerMayDestroyTheButtonItClicked) {
  Menu m;
  m.join.onClick.AddListener([&] { m.world.Destroy(m.join.gameObject()); });
  m.ui.Click(kCentre);
  EXPECT_EQ(m.clicks, 1);
  EXPECT_EQ(m.world.Find("Join"), nullptr);
  m.ui.Click(kCentre);
  EXPECT_EQ(m.clicks, 1);
}

TEST(UiPointer, SliderFollowsTheDrag) {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "Options");
  Slider& slider = UiBuilder::AddSlider(canvas.transform(), "Gradient", {}, {200, 20});  // x 540 … 740
  std::vector<float> seen;
  slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  ui.PointerDown({590, 360});
  ui.PointerMove({690, 365});
  ui.PointerMove({900, 300});  // past the end: still the pressed slider's drag
  ui.PointerUp({900, 300});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 0.25f, 1e-5f);
  EXPECT_NEAR(seen[1], 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(seen[2], 1.0f);
}

TEST(UiPointer, TogglesDropdownsAndFieldsRespondToClicks) {
  World world;
  UiSystem& ui = world.Service<UiSystem>();
  Canvas& canvas = UiBuilder::AddCanvas(world, "Menu");
  Toggle& toggle = UiBuilder::AddToggle(canvas.transform(), "Glasses", "眼镜", {0, 100}, {160, 30});
  Dropdown& region = UiBuilder::AddDropdown(canvas.transform(), "Region", {"asia", "us", "eu", "sa"}, {0, 0}, {200, 30});
  InputField& name = UiBuilder::AddInputField(canvas.transform(), "Nickname", "名字", {0, -100}, {200, 30});
  std::vector<std::string> ended;
  name.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

  ui.Click(kCentre + Vector2{0, 100});
  EXPECT_TRUE(toggle.IsOn());
  ui.Click(kCentre + Vector2{-70, 100});  // on the box itself
  EXPECT_FALSE(toggle.IsOn());

  ui.Click(kCentre);
  EXPECT_TRUE(region.IsExpanded());
  region.Choose(2);
  EXPECT_FALSE(region.IsExpanded());
  EXPECT_EQ(region.Value(), 2);

  ui.Click(kCentre + Vector2{0, -100});
  EXPECT_TRUE(name.IsFocused());
  name.ProcessTyped("Kai");
  ui.Click({10, 10});  // anywhere else ends the edit
  EXPECT_FALSE(name.IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Kai"}));

  // Hiding a focused field ends its edit too.
  ui.Click(kCentre + Vector2{0, -100});
  name.gameObject().SetActive(false);
  EXPECT_EQ(ui.Focused(), nullptr);
  EXPECT_EQ(ended.size(), 2u);
}

// The client feeds devices to the input service only; the UI takes its
// pointers and typed text from there.
TEST(UiPointer, ProcessInputTakesMouseTouchesAndText) {
  Menu m;
  InputService& input = m.world.Service<InputService>();
  const auto frame = [&] {
    input.BeginFrame();
    m.ui.ProcessInput(input);
  };

  input.SetMousePosition(kCentre);
  input.SetKey(KeyCode::Mouse0, true);
  frame();
  EXPECT_TRUE(m.join.IsPressed());
  input.SetKey(KeyCode::Mouse0, false);
  frame();
  EXPECT_EQ(m.clicks, 1);

  // A tap shorter than a frame: down in one frame, up in the next.
  input.TouchDown(0, kCentre);
  input.TouchUp(0, kCentre);
  frame();
  EXPECT_EQ(m.clicks, 1);
  frame();
  EXPECT_EQ(m.clicks, 2);

  // A locked cursor clicks nothing.
  input.SetCursorLockState(CursorLockMode::Locked);
  input.SetKey(KeyCode::Mouse0, true);
  frame();
  input.SetKey(KeyCode::Mouse0, false);
  frame();
  EXPECT_EQ(m.clicks, 2);

  InputField& field = UiBuilder::AddInputField(m.canvas.transform(), "Code", "", {0, -100}, {200, 30});
  field.ActivateInputField();
  input.AddInputString("ABC\b");
  frame();
  EXPECT_EQ(field.GetText(), "AB");
  frame();  // the text was this frame's only
  EXPECT_EQ(field.GetText(), "AB");
}

}  // namespace
}  // namespace soccer
