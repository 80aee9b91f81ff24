/*
 * Offsets the position saved in Start by a sine, so the bob cannot drift and reaches YMove each
 * way.
 */
#include "game/audio/UIMove.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace soccer {

void UIMove::Start() { pos = transform().LocalPosition(); }

void UIMove::Update() {
  angle += world().time().deltaTime * Speed;
  transform().SetLocalPosition(pos + Vector3(0.0f, std::sin(angle) * YMove, 0.0f));
}

}  // namespace soccer
