#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMesh.h"

namespace soccer {

// Draws one shape at its object's Transform: a primitive, or a named mesh
// from the World's MeshLibrary when meshName is set. Disable the component
// (or deactivate the object) to hide it.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(PrimitiveType shape, Material look = {}) : primitive(shape), material(std::move(look)) {}

  PrimitiveType primitive = PrimitiveType::Box;
  std::string meshName;  // wins over primitive when not empty
  Material material;
  bool castShadows = true;
  bool receiveShadows = true;
};

}  // namespace soccer
