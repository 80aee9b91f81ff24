#pragma once

#include <cstdint>
#include <string_view>

namespace soccer {

// A footballer's side. Blue defends the goal at +x, Red the one at -x.
enum class Team : int32_t { None = 0, Red = 1, Blue = 2 };

constexpr std::string_view TeamName(Team team) {
  switch (team) {
    case Team::Red: return "Red";
    case Team::Blue: return "Blue";
    case Team::None: break;
  }
  return "None";
}

}  // namespace soccer
