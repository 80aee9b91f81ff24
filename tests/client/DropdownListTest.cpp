/*
 * Tests how an open dropdown's rows are laid out and how presses on them are taken. The fixture
 * puts one three-option dropdown on a canvas and counts its change callbacks. The tests open it
 * with Show, ask Layout for the row rectangles and press at their centres, either directly through
 * Press or by way of the input service and HandlePress.
 */
#include <gtest/gtest.h>

#include "client/DropdownList.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

namespace soccer {
namespace {

struct DropdownFixture : ::testing::Test {
  World world;
  DropdownList list;
  // Members are initialised in declaration order, so world has to stay above this one, whose
  // initialiser builds the canvas in it.
  Dropdown& dropdown = UiBuilder::AddDropdown(UiBuilder::AddCanvas(world, "ui").transform(), "res",
                                              {"1280 × 720", "1920 × 1080", "2560 × 1440"}, {0, 100}, {200, 40});
  int changes = 0;
  DropdownFixture() { dropdown.onValueChanged.AddListener([this](int) { ++changes; }); }
};

TEST_F(DropdownFixture, RowsHangBelowTheOpenControl) {
  EXPECT_TRUE(list.Layout(world).empty());
  dropdown.Show();
  const auto& rows = list.Layout(world);
  ASSERT_EQ(rows.size(), 3u);
  const Rect control = dropdown.rectTransform().ScreenRect();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].index, i);
    EXPECT_FLOAT_EQ(rows[i].rect.x, control.x);
    EXPECT_FLOAT_EQ(rows[i].rect.height, control.height);
    // Screen y grows upwards, so lower rows have smaller y: under a control 40 high, row 0 starts
    // 40 below it and row 2 starts 120 below.
    EXPECT_FLOAT_EQ(rows[i].rect.y, control.y - control.height * static_cast<float>(i + 1));
  }
}

TEST_F(DropdownFixture, APressOnARowChoosesItAndAnyOtherPressOnlyCloses) {
  EXPECT_FALSE(list.Press(world, {640, 360})) << "nothing open: the press is the UI's";
  dropdown.Show();
  // The rectangle is copied, so it doesn't depend on the list's rows once the press closes the
  // dropdown.
  const Rect row = list.Layout(world)[2].rect;
  EXPECT_TRUE(list.Press(world, row.Center()));
  EXPECT_EQ(dropdown.Value(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(dropdown.IsExpanded());
  dropdown.Show();
  EXPECT_TRUE(list.Press(world, {5, 5}));  // outside: taken, so nothing below is clicked
  EXPECT_FALSE(dropdown.IsExpanded());
  EXPECT_EQ(dropdown.Value(), 2);
}

TEST_F(DropdownFixture, TakesTheFramesNewMouseOrFingerPress) {
  auto& input = world.Service<InputService>();
  dropdown.Show();
  const Rect row = list.Layout(world)[1].rect;
  input.SetMousePosition(row.Center());
  // BeginFrame comes after the input is set and before HandlePress, which looks for a press that
  // is new in this frame.
  input.BeginFrame();
  EXPECT_FALSE(list.HandlePress(world, input)) << "no button went down";
  input.SetKey(KeyCode::Mouse0, true);
  input.BeginFrame();
  EXPECT_TRUE(list.HandlePress(world, input));
  EXPECT_EQ(dropdown.Value(), 1);
  // The button is let go before the finger comes down, so the touch is the only new press in the
  // next frame.
  input.SetKey(KeyCode::Mouse0, false);
  dropdown.Show();
  input.TouchDown(3, list.Layout(world)[0].rect.Center());
  input.BeginFrame();
  EXPECT_TRUE(list.HandlePress(world, input));
  EXPECT_EQ(dropdown.Value(), 0);
}

}  // namespace
}  // namespace soccer
