#include "game/audio/NameTag.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"

namespace soccer {

namespace {
constexpr float kFindDelaySeconds = 1.0f;
}  // namespace

std::span<const NamedMethod> NameTag::Methods() const {
  static constexpr std::array<NamedMethod, 1> kMethods{Named<&NameTag::FindPlayer>("FindPlayer")};
  return kMethods;
}

void NameTag::Start() { Invoke("FindPlayer", kFindDelaySeconds); }

void NameTag::FindPlayer() {
  Camera* camera = Camera::Main(world());
  player = camera ? &camera->gameObject() : nullptr;
  playerId_ = player ? player->Id() : 0;
}

float NameTag::ScaleAt(float distance) const { return Mathf::Clamp(distance * scaleMultiplier, minScale, maxScale); }

void NameTag::Update() {
  if (!player) return;
  if (world().FindById(playerId_) != player) {
    player = nullptr;  // gone; the label keeps its last pose
    return;
  }
  const Vector3 toViewer = player->transform().Position() - transform().Position();
  const float d = toViewer.Magnitude();
  if (d > 0.0f) transform().SetRotation(Quaternion::LookRotation(toViewer));
  const float s = ScaleAt(d);
  // Mirrored in x: the text is authored to be read from behind its forward axis.
  transform().SetLocalScale({-s, s, s});
}

}  // namespace soccer
