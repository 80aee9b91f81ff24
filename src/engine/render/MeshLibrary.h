#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace soccer {

class World;

// Named meshes that are not one of the primitives (a goal net, a stand, a
// hairstyle), built by the game from data. One per World:
// world.Service<MeshLibrary>(). The renderer uploads a mesh the first time
// it is drawn and again whenever it is replaced.
class MeshLibrary {
 public:
  explicit MeshLibrary(World& world) : world_(world) {}

  // Replaces any mesh of that name. An invalid mesh is refused with an error in the log.
  bool Set(std::string name, Mesh mesh);
  const Mesh* Find(std::string_view name) const;
  // Grows each time the named mesh is replaced; 0 for an unknown name.
  uint64_t Version(std::string_view name) const;
  size_t Count() const { return meshes_.size(); }

 private:
  struct Entry {
    Mesh mesh;
    uint64_t version;
  };
  World& world_;
  std::map<std::string, Entry, std::less<>> meshes_;
  uint64_t nextVersion_ = 1;
};

}  // namespace soccer
