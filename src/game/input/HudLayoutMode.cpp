#include "game/input/HudLayoutMode.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenStick.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace soccer {

namespace {

// The object of that name anywhere in the World, active or not.
GameObject* FindNamed(const World& world, std::string_view name) {
  for (const auto& o : world.Objects())
    if (!o->IsDestroyed() && o->Name() == name) return o.get();
  return nullptr;
}

}  // namespace

void HudLayoutMode::Start() { FindFaces(); }

void HudLayoutMode::FindFaces() {
  followers_.clear();
  for (const Face& face : kFaces) {
    GameObject* object = FindNamed(world(), face.name);
    if (!object) continue;
    RectTransform* rect = object->GetComponent<RectTransform>();
    if (!rect) continue;
    followers_.push_back({rect, face.control, object->GetComponent<Image>() != nullptr});
  }
}

void HudLayoutMode::LateUpdate() {
  if (!touchSeen && world().Service<InputService>().TouchCount() > 0) touchSeen = true;
  if (!applied_ || appliedTouch_ != touchSeen) Apply();
  for (const Follower& f : followers_) {
    RectTransform* face = f.rect.Get();
    const RectTransform* control = controls[static_cast<size_t>(f.control)].Get();
    if (face && control) Follow(*face, *control);
  }
}

void HudLayoutMode::Apply() {
  applied_ = true;
  appliedTouch_ = touchSeen;
  for (size_t i = 0; i < kHudControlCount; ++i) {
    RectTransform* rect = controls[i].Get();
    if (!rect) continue;
    bool faced = false, facedWithPicture = false;
    for (const Follower& f : followers_)
      if (static_cast<size_t>(f.control) == i && f.rect.Get()) {
        faced = true;
        facedWithPicture = facedWithPicture || f.hasPicture;
      }
    GameObject& go = rect->gameObject();
    // The objects stay active, so the controls keep their layout (and the
    // faces their places) while hidden.
    if (Image* image = go.GetComponent<Image>()) image->SetEnabled(touchSeen && !facedWithPicture);
    for (Text* label : go.GetComponentsInChildren<Text>(true)) label->SetEnabled(touchSeen && !faced);
    // The controls take fingers while hidden too (a mouse never works them),
    // so the finger that shows them already works the control it lands on
    // instead of going to the look pad behind.
    if (OnScreenButton* button = go.GetComponent<OnScreenButton>()) button->SetEnabled(true);
    if (OnScreenStick* stick = go.GetComponent<OnScreenStick>()) stick->SetEnabled(true);
  }
  if (GameObject* hints = keyHints.Get()) hints->SetActive(!touchSeen);
}

void HudLayoutMode::Follow(RectTransform& face, const RectTransform& control) const {
  const Rect target = control.ScreenRect();
  const Rect local = face.LocalRect();
  const Rect drawn = face.ScreenRect();
  if (!(local.width > 0.0f) || !(local.height > 0.0f) || !(drawn.width > 0.0f) || !(drawn.height > 0.0f)) return;
  // Screen pixels per unit of the face's own rectangle (its canvas and scale).
  const Vector2 perUnit{drawn.width / local.width, drawn.height / local.height};
  // Set only what differs: the face and its children keep their world poses
  // from frame to frame while the control stays put.
  const Vector2 size{target.width / perUnit.x, target.height / perUnit.y};
  if (size.x != local.width || size.y != local.height) face.SetSize(size);
  const Vector2 pivot = face.Pivot();
  const Vector3 at = face.transform().Position();
  const Vector3 to{target.x + pivot.x * target.width, target.y + pivot.y * target.height, at.z};
  if (to != at) face.transform().SetPosition(to);
}

}  // namespace soccer
