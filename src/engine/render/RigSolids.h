#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"

namespace soccer {

class AnimationRig;
class GameObject;
class MeshRenderer;

// Draws an animation rig as its boxes: each bone that has one gets a child
// object "<bone>Box" with a box MeshRenderer at the box's centre and size,
// so the bone itself stays unscaled and its children unaffected. The
// material for each slot ("kit", "skin", ...) comes from `materialFor`.
struct RigSolids {
  // `bones` as AnimationRig::Build returned them. Returns the renderers in bone order.
  static std::vector<MeshRenderer*> Build(const AnimationRig& rig, const std::vector<GameObject*>& bones,
                                          const std::function<Material(std::string_view slot)>& materialFor);
};

}  // namespace soccer
