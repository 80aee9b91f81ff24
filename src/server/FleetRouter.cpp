/*
 * Chooses a server for a join by scanning a DirectoryView, without state or I/O: the first match
 * for an open room, the best rank for a new one.
 */
#include "server/FleetRouter.h"

#include <tuple>

namespace soccer {

std::optional<std::string> FleetRouter::FindOpenRoom(const DirectoryView& view, const std::string& selfId,
                                                     const std::string& region, const std::string& appVersion,
                                                     int32_t scene) {
  for (const FleetServer& server : view.servers) {
    if (server.id == selfId || server.address.empty()) continue;
    for (const ListedSession& s : server.listed)
      if (s.region == region && s.HasRoom() && s.appVersion == appVersion && s.scene == scene)
        return server.address;
  }
  return std::nullopt;
}

std::optional<FleetServer> FleetRouter::LeastLoaded(const DirectoryView& view, const FleetServer& self,
                                                    const std::string& region) {
  const FleetServer* best = nullptr;
  // Tuples compare left to right and false sorts before true, so self wins a full tie. At 2 of 4
  // sessions each, 10 players beat 12.
  auto rank = [&](const FleetServer& s) { return std::make_tuple(s.Load(), s.players, s.id != self.id, s.id); };
  auto consider = [&](const FleetServer& s) {
    if (!s.Serves(region) || s.sessions >= s.capacity) return;
    if (!best || rank(s) < rank(*best)) best = &s;
  };
  consider(self);
  // The view's own copy of this server is skipped, as `self` is the current one.
  for (const FleetServer& s : view.servers)
    if (s.id != self.id && !s.address.empty()) consider(s);
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace soccer
