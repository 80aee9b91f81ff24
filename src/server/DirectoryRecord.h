#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/FleetServer.h"

namespace soccer {

// A server's entry as it is stored in the directory: JSON, so an operator
// reading the keys can make sense of them. Parse takes anything another
// process wrote and keeps only a well-formed entry, within the wire's
// limits, since its fields end up in redirects and status replies.
class DirectoryRecord {
 public:
  static std::string Format(const FleetServer& server);
  static std::optional<FleetServer> Parse(std::string_view text);
};

}  // namespace soccer
