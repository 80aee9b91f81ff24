#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace soccer {

// The table behind the one-byte animation index every peer sends with a
// footballer's animation: the synchronised state names followed by the
// celebration names, the same on every peer because it is built from the
// same data. 200 means "not in the table", so the table ends at index 199.
struct AnimationIndex {
  static constexpr uint8_t kNotInTable = 200;
  static constexpr size_t kMaxNames = 200;

  std::vector<std::string> allAnimNames;
  std::unordered_map<std::string, uint8_t> nameToIndex;

  // Name i of `animationNames` gets index i, celebration j gets
  // animationNames.size() + j; a name listed twice keeps its later index.
  // False when the names do not fit (the table then holds the first 200).
  bool Build(std::span<const std::string> animationNames, std::span<const std::string> celebrationNames) {
    allAnimNames.clear();
    nameToIndex.clear();
    bool fits = true;
    for (auto list : {animationNames, celebrationNames}) {
      for (const std::string& name : list) {
        if (allAnimNames.size() >= kMaxNames) {
          fits = false;
          break;
        }
        nameToIndex[name] = static_cast<uint8_t>(allAnimNames.size());
        allAnimNames.push_back(name);
      }
    }
    return fits;
  }

  uint8_t Find(std::string_view name) const {
    const auto it = nameToIndex.find(std::string(name));
    return it == nameToIndex.end() ? kNotInTable : it->second;
  }
};

}  // namespace soccer
