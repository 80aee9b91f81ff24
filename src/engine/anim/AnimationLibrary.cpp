/*
 * Hands out shared rigs and controllers by name from one parsed copy of the animation data, which
 * the first lookup reads from the World's assets folder unless Use or LoadFile has filled it
 * already. Both lookups go through Data(), so either can be the call that reads the disk and
 * throws on bad data.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataLocator.h"

namespace soccer {

AnimationLibrary::AnimationLibrary(World& world) : world_(world) {}

std::string AnimationLibrary::DefaultPath() { return (DataLocator::ForThisProgram() / "animations.json").string(); }

void AnimationLibrary::LoadFile(const std::string& path, std::string_view fileLabel) {
  // Parsing finishes before the assignment, so a file that throws leaves the earlier data in
  // place.
  data_ = AnimationDataLoader::LoadFile(path, fileLabel);
}

const AnimationData& AnimationLibrary::Data() {
  // The World's shipped folder, so a run pointed at another data folder reads its animations too.
  if (!data_)
    data_ = AnimationDataLoader::LoadFile(
        (world_.Service<Application>().AssetsDirectory() / "animations.json").string(), "data/animations.json");
  return *data_;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name) {
  const auto& controllers = Data().controllers;
  auto it = controllers.find(name);
  if (it != controllers.end()) return it->second;
  world_.log().Error("AnimationLibrary: no controller \"" + std::string(name) + "\"");
  return nullptr;
}

std::shared_ptr<const AnimationRig> AnimationLibrary::Rig(std::string_view name) {
  const auto& rigs = Data().rigs;
  auto it = rigs.find(name);
  if (it != rigs.end()) return it->second;
  world_.log().Error("AnimationLibrary: no rig \"" + std::string(name) + "\"");
  return nullptr;
}

}  // namespace soccer
