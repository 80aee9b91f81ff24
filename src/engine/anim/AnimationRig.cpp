/*
 * Looks bones up by name and turns the bone list into a tree of World objects in one forward pass.
 */
#include "engine/anim/AnimationRig.h"

#include "engine/core/World.h"

namespace soccer {

int AnimationRig::FindBone(std::string_view boneName) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == boneName) return static_cast<int>(i);
  return -1;
}

std::vector<GameObject*> AnimationRig::Build(World& world, Transform& modelRoot) const {
  std::vector<GameObject*> made;
  made.reserve(bones.size());
  for (const Bone& bone : bones) {
    // The parent comes from the objects made so far, so a bone listed before its parent would
    // index past the end.
    Transform* parent = bone.parent >= 0 ? &made[static_cast<size_t>(bone.parent)]->transform() : &modelRoot;
    GameObject& go = world.CreateObject(bone.name, parent);
    go.transform().SetLocalPosition(bone.position);
    go.transform().SetLocalRotation(bone.rotation);
    made.push_back(&go);
  }
  return made;
}

}  // namespace soccer
