#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationRig.h"
#include "engine/anim/AnimatorController.h"

namespace soccer {

// Everything animations.json holds.
struct AnimationData {
  std::map<std::string, std::shared_ptr<const AnimationRig>, std::less<>> rigs;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
};

// Reads and checks animations.json (schema in docs/DATA.md, "Animations").
// Any fault throws DataError whose message names the file and the key:
// `data/animations.json: key "controllers.Footballer.layers[0]..." ...`.
class AnimationDataLoader {
 public:
  static constexpr size_t kMaxBytes = 16u << 20;

  // `fileLabel` is how messages name the file.
  static AnimationData Parse(std::string_view text, std::string_view fileLabel);
  static AnimationData LoadFile(const std::string& path, std::string_view fileLabel);
};

}  // namespace soccer
