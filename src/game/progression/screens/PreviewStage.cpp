/*
 * Borrows the scene's camera holder while the screen is enabled and puts it back on disable,
 * looking both objects up by id each time because either may be gone.
 */
#include "game/progression/screens/PreviewStage.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace soccer {

void PreviewStage::OnEnable() {
  moved_ = false;
  GameObject* p = world().FindById(preview);
  if (!p || p->IsDestroyed()) return;
  p->SetActive(true);
  GameObject* h = world().FindById(holder);
  if (!h || h->IsDestroyed()) return;
  Transform& t = h->transform();
  savedPosition_ = t.Position();
  savedRotation_ = t.Rotation();
  const Vector3 at = p->transform().Position() + Vector3(0.0f, lookHeight, 0.0f);
  t.SetPosition(p->transform().Position() + offset);
  // The look direction is target minus camera: with the default offset and height it is (1.5,
  // -0.3, 4), slightly downwards.
  t.SetRotation(Quaternion::LookRotation(at - t.Position()));
  // Set last, so an early return above leaves OnDisable nothing to restore.
  moved_ = true;
}

void PreviewStage::OnDisable() {
  if (GameObject* p = world().FindById(preview); p && !p->IsDestroyed()) p->SetActive(false);
  if (!moved_) return;
  moved_ = false;
  GameObject* h = world().FindById(holder);
  if (!h || h->IsDestroyed()) return;
  h->transform().SetPosition(savedPosition_);
  h->transform().SetRotation(savedRotation_);
}

}  // namespace soccer
