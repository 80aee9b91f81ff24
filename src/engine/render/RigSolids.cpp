/*
 * Walks the rig's bones and the built objects side by side by index, stopping at the shorter list,
 * and hangs a scaled box under each bone that has one.
 */
#include "engine/render/RigSolids.h"

#include <string>

#include "engine/anim/AnimationRig.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace soccer {

std::vector<MeshRenderer*> RigSolids::Build(const AnimationRig& rig, const std::vector<GameObject*>& bones,
                                            const std::function<Material(std::string_view slot)>& materialFor) {
  std::vector<MeshRenderer*> made;
  for (size_t i = 0; i < rig.bones.size() && i < bones.size(); ++i) {
    const AnimationRig::Bone& bone = rig.bones[i];
    // Skipped bones leave no gap in the result, so a position in the returned list is not a bone
    // index.
    if (!bone.hasBox || !bones[i]) continue;
    GameObject& box = bones[i]->world().CreateObject(bone.name + "Box", &bones[i]->transform());
    box.transform().SetLocalPosition(bone.boxCenter);
    box.transform().SetLocalScale(bone.boxSize);
    made.push_back(&box.AddComponent<MeshRenderer>(PrimitiveType::Box, materialFor(bone.material)));
  }
  return made;
}

}  // namespace soccer
