/*
 * Tests by exact, case-sensitive comparison whether a server lists a region.
 */
#include "server/FleetServer.h"

#include <algorithm>

namespace soccer {

bool FleetServer::Serves(const std::string& region) const {
  return std::find(regions.begin(), regions.end(), region) != regions.end();
}

}  // namespace soccer
