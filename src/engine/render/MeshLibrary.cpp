/*
 * Stores checked meshes by name and stamps each accepted one with a number that lets a user notice
 * a replacement.
 */
#include "engine/render/MeshLibrary.h"

#include "engine/core/World.h"

namespace soccer {

bool MeshLibrary::Set(std::string name, Mesh mesh) {
  if (!mesh.IsValid()) {
    world_.log().Error("MeshLibrary: mesh \"" + name + "\" has out-of-range indices or a partial triangle");
    return false;
  }
  auto& entry = meshes_[std::move(name)];
  entry.mesh = std::move(mesh);
  // One counter serves all names and starts at 1, so stamps don't repeat and 0 stays free for
  // unknown names.
  entry.version = nextVersion_++;
  return true;
}

const Mesh* MeshLibrary::Find(std::string_view name) const {
  auto it = meshes_.find(name);
  return it == meshes_.end() ? nullptr : &it->second.mesh;
}

uint64_t MeshLibrary::Version(std::string_view name) const {
  auto it = meshes_.find(name);
  return it == meshes_.end() ? 0 : it->second.version;
}

}  // namespace soccer
