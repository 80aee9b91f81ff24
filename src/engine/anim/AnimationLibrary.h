#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/AnimationDataLoader.h"

namespace soccer {

class World;

// The World's animation data: data/animations.json, read and checked the
// first time anything asks for it. Bad data throws (the program stops with
// the file and key named), as for every data file.
class AnimationLibrary {
 public:
  explicit AnimationLibrary(World& world);

  // Replaces what is loaded (tests, another data folder).
  void Use(AnimationData data) { data_ = std::move(data); }
  void LoadFile(const std::string& path, std::string_view fileLabel);

  const AnimationData& Data();
  // Null (and an error in the log) for an unknown name.
  std::shared_ptr<const AnimatorController> Controller(std::string_view name);
  std::shared_ptr<const AnimationRig> Rig(std::string_view name);

  // Where the shipped file lives.
  static std::string DefaultPath();

 private:
  World& world_;
  std::optional<AnimationData> data_;
};

}  // namespace soccer
