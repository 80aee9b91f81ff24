#include "game/match/StadiumBoard.h"

#include <span>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

bool StadiumBoard::Covered() const {
  const Camera* camera = Camera::Main(world());
  const UiSystem* ui = world().FindService<UiSystem>();
  if (!camera || !ui || !label) return false;
  const Vector3 centre = transform().Position();
  // The text's ends: a line of "0 - 0" is about three of its heights wide.
  const Vector3 half = camera->transform().Right() * (1.5f * label->size);
  Vector2 points[3];
  size_t count = 0;
  for (const Vector3& at : {centre, centre - half, centre + half}) {
    const Vector3 screen = camera->WorldToScreenPoint(at);
    if (screen.z >= camera->nearClipPlane) points[count++] = {screen.x, screen.y};
  }
  if (count == 0) return false;
  // Only a canvas drawn over the HUD can hide the board: the HUD's own trees
  // are not walked, and the others once for all three points.
  ui->RaycastAllAbove(std::span<const Vector2>(points, count), hudSortingOrder, hits_);
  for (const UiRaycastHit& hit : hits_)
    if (const Canvas* canvas = hit.graphic ? hit.graphic->canvas() : nullptr;
        canvas && canvas->sortingOrder > hudSortingOrder)
      return true;
  return false;
}

void StadiumBoard::LateUpdate() {
  if (!label) return;
  const bool shown = !Covered();
  if (label->Enabled() != shown) label->SetEnabled(shown);
}

}  // namespace soccer
