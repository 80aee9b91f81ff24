#pragma once

#include <optional>
#include <string>

#include "server/FleetServer.h"

namespace soccer {

// Where a join that this server cannot serve from its own sessions goes:
// the choices only, made on a view of the fleet, so they can be checked
// without a directory.
class FleetRouter {
 public:
  // An open, visible, public session of the region with room and the same
  // version and scene, on another server: its address.
  static std::optional<std::string> FindOpenRoom(const DirectoryView& view, const std::string& selfId,
                                                 const std::string& region, const std::string& appVersion,
                                                 int32_t scene);
  // The live server of the region with the least load that still has room
  // for a session, `self` (this server as it is now) among them. Ties go to
  // fewer players, then to this server, then to the lower id, so servers
  // reading the same view agree. Empty when no server has room.
  static std::optional<FleetServer> LeastLoaded(const DirectoryView& view, const FleetServer& self,
                                                const std::string& region);
};

}  // namespace soccer
