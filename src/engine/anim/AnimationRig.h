#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

class GameObject;
class Transform;
class World;

// A hierarchy of named bones, each optionally drawn as a box: the body an
// animator poses. Bones are plain child objects, so the renderer draws each
// box at its bone's world transform.
class AnimationRig {
 public:
  struct Bone {
    std::string name;
    int parent = -1;  // index into bones; -1 = child of the model root
    Vector3 position;  // rest local position
    Quaternion rotation;  // rest local rotation
    bool hasBox = false;
    Vector3 boxSize;
    Vector3 boxCenter;  // box centre in the bone's local space
    std::string material;  // material slot the renderer fills ("skin", "kit", ...)
  };

  std::string name;
  std::vector<Bone> bones;  // parents come before their children

  int FindBone(std::string_view boneName) const;
  // Creates every bone as an object under `modelRoot` at its rest pose and
  // returns them in bone order.
  std::vector<GameObject*> Build(World& world, Transform& modelRoot) const;
};

}  // namespace soccer
