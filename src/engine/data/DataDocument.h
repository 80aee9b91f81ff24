#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace soccer {

// A parsed data file and the name its messages use; shared by its nodes.
struct DataDocument {
  nlohmann::json json;
  std::string name;
};

}  // namespace soccer
