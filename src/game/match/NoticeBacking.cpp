/*
 * Sizes and shows the panel behind a notice from the text itself, polled after each frame's
 * updates, so code that changes the text need not know about the panel.
 */
#include "game/match/NoticeBacking.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace soccer {

float NoticeBacking::HeightFor() const {
  if (!text || text->text.empty() || !text->gameObject().ActiveInHierarchy()) return 0.0f;
  // Blank lines count: the goal notice parts its score line from the scorer with one.
  const auto lines = 1 + std::count(text->text.begin(), text->text.end(), '\n');
  // Three lines at font size 28 with the default spacing and padding give 3 * 28 * 1.25 + 2 * 16 =
  // 137.
  return static_cast<float>(lines) * static_cast<float>(text->fontSize) * lineSpacing + 2.0f * padding;
}

void NoticeBacking::LateUpdate() {
  if (!backing) return;
  const float height = HeightFor();
  const bool shown = height > 0.0f;
  if (backing->gameObject().ActiveSelf() != shown) backing->gameObject().SetActive(shown);
  // A hidden panel keeps its last height.
  if (!shown) return;
  RectTransform& rect = backing->rectTransform();
  if (rect.SizeDelta().y != height) rect.SetSizeDelta({rect.SizeDelta().x, height});
}

}  // namespace soccer
