/*
 * Lays out, hit-tests and paints the option rows of expanded drop-downs. HandlePress picks one new
 * press and hands it to Press; Press and Draw both start with Layout, so the rows follow the
 * World's present state and not the last drawn frame. The rows are kept in rows_, which the next
 * Layout clears.
 */
#include "client/DropdownList.h"

#include "client/UiDrawer.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace soccer {

// The returned reference is to rows_, so a later Layout, Press or Draw changes what it shows.
const std::vector<DropdownList::Row>& DropdownList::Layout(World& world) {
  rows_.clear();
  for (Dropdown* d : world.FindObjectsOfType<Dropdown>()) {
    if (!d->IsExpanded()) continue;
    const Canvas* canvas = d->gameObject().GetComponentInParent<Canvas>();
    if (canvas && canvas->renderMode() == RenderMode::WorldSpace) continue;
    const Rect control = d->rectTransform().ScreenRect();
    const int count = static_cast<int>(d->Options().size());
    // Below the control, or above it when the screen ends first.
    const bool below = control.y - control.height * static_cast<float>(count) >= 0.0f;
    for (int i = 0; i < count; ++i) {
      // Rects grow upwards from y. With a control at y 100, height 30 and 4 options, 100 - 120 is
      // below zero, so the list goes above: option 0 at 220 down to option 3 at 130, touching the
      // control's top edge.
      const float y = below ? control.y - control.height * static_cast<float>(i + 1)
                            : control.y + control.height * static_cast<float>(count - i);
      rows_.push_back({d, i, {control.x, y, control.width, control.height}});
    }
  }
  return rows_;
}

bool DropdownList::HandlePress(World& world, const InputService& input) {
  if (input.CursorLockState() != CursorLockMode::Locked && input.GetKeyDown(KeyCode::Mouse0))
    return Press(world, input.MousePosition());
  // The first finger that came down decides; others landing in the same frame are not tested.
  for (const Touch& t : input.Touches())
    if (t.phase == TouchPhase::Began) return Press(world, t.position);
  return false;
}

bool DropdownList::Press(World& world, const Vector2& screenPoint) {
  Layout(world);
  if (rows_.empty()) return false;
  // Later lists are drawn on top, so they are hit first.
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    if (it->rect.Contains(screenPoint)) {
      it->dropdown->Choose(it->index);
      return true;
    }
  }
  for (const Row& row : rows_) row.dropdown->Hide();
  return true;
}

void DropdownList::Draw(World& world, UiDrawer& ui) {
  for (const Row& row : Layout(world)) {
    // Screen y points up, so the row's top edge is y plus height.
    const Vector2 topLeft = ui.PointsFromScreen({row.rect.x, row.rect.y + row.rect.height});
    const Vector2 bottomRight = ui.PointsFromScreen({row.rect.x + row.rect.width, row.rect.y});
    const bool chosen = row.index == row.dropdown->Value();
    ui.FillRect(topLeft, bottomRight, chosen ? Color{0.78f, 0.87f, 1.0f, 1} : Color{1, 1, 1, 1});
    ui.StrokeRect(topLeft, bottomRight, Color{0.6f, 0.6f, 0.6f, 1}, 1.0f);
    const Text* caption = row.dropdown->captionText();
    const float size = caption ? static_cast<float>(caption->fontSize) : 14.0f;
    const float height = bottomRight.y - topLeft.y;
    // Centring on the height of "Ag" rather than the option's own text keeps the captions level
    // from row to row.
    ui.DrawText(row.dropdown->Options()[static_cast<size_t>(row.index)].text,
                {topLeft.x + 10.0f, topLeft.y + 0.5f * (height - ui.MeasureText("Ag", size).y)}, size,
                Color{0.2f, 0.2f, 0.2f, 1});
  }
}

}  // namespace soccer
