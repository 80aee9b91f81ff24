#include "server/StatusJson.h"

#include <nlohmann/json.hpp>

namespace soccer {

std::string StatusToJson(const StatusReplyMsg& status, int indent) {
  nlohmann::json regions = nlohmann::json::array();
  for (const RegionStatus& r : status.regions) {
    nlohmann::json sessions = nlohmann::json::array();
    for (const SessionStatus& s : r.sessions)
      sessions.push_back({{"name", s.name},
                          {"visible", s.isVisible},
                          {"open", s.isOpen},
                          {"players", s.players},
                          {"capacity", s.capacity},
                          {"downBytesPerSecond", s.downBytesPerSecond},
                          {"upBytesPerSecond", s.upBytesPerSecond}});
    regions.push_back({{"code", r.code}, {"sessions", std::move(sessions)}});
  }
  // Names were checked as UTF-8 when they arrived; replace anything else rather than throw.
  return nlohmann::json{{"regions", std::move(regions)}}.dump(indent, ' ', false,
                                                              nlohmann::json::error_handler_t::replace);
}

}  // namespace soccer
