#include "game/player/GK.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace soccer {

void GK::Awake() {
  cam = Camera::Main(world());
  if (MeshRenderer* r = GetComponent<MeshRenderer>()) mat = &r->material;
}

float GK::AlphaAt(float distance) const {
  // A zero or negative fade distance would divide by nothing: the marker then stays fully shown.
  if (!(fadeDistance > 0.0f)) return 1.0f;
  return Mathf::Clamp01(distance / fadeDistance);
}

void GK::Update() {
  if (!cam || !mat || !refPos) return;
  const float a = AlphaAt(Vector3::Distance(refPos->Position(), cam->transform().Position()));
  Color tint = mat->GetColor(kTintColor, mat->color);
  tint.a = a;
  mat->SetColor(kTintColor, tint);
  // Our renderer draws the main colour; it carries the same alpha so the fade is seen.
  mat->color.a = a;
}

}  // namespace soccer
