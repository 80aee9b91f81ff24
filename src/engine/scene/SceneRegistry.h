/*
 * Maps build indices to a name and a builder; running the builder is left to the caller.
 */
#pragma once

#include <functional>
#include <map>
#include <string>

namespace soccer {

class World;

// Scenes by build index: each is a builder that creates the scene's objects.
class SceneRegistry {
 public:
  using Builder = std::function<void(World&)>;

  void Register(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its name and builder in place, so pointers handed out
    // earlier then show the new ones.
    scenes_[buildIndex] = {std::move(name), std::move(builder)};
  }
  bool Has(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
  // Null for an unregistered index; otherwise it points into the registry and must not outlive it.
  const std::string* Name(int buildIndex) const {
    auto it = scenes_.find(buildIndex);
    return it == scenes_.end() ? nullptr : &it->second.name;
  }
  const Builder* Find(int buildIndex) const {
    auto it = scenes_.find(buildIndex);
    return it == scenes_.end() ? nullptr : &it->second.builder;
  }

 private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  std::map<int, Entry> scenes_;
};

}  // namespace soccer
