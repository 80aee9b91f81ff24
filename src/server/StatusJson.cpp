/*
 * Copies a status reply into a JSON tree and dumps it as text. Each region is built first with its
 * own lists of sessions and rooms, then the directory state and the server's counters are turned
 * into values, and the last statement joins them under one root object. Nothing is kept between
 * calls, so the result depends on the arguments alone.
 */
#include "server/StatusJson.h"

#include <nlohmann/json.hpp>

namespace soccer {

// A negative indent puts the whole document on one line, while zero still breaks lines.
std::string StatusToJson(const StatusReplyMsg& status, int indent) {
  // Starting from array() makes a reply without regions print []; a default-constructed json would
  // print null. The inner lists start the same way.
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
    nlohmann::json rooms = nlohmann::json::array();
    for (const RoomListing& room : r.rooms)
      rooms.push_back({{"name", room.name},
                       {"players", room.players},
                       {"capacity", room.capacity},
                       {"address", room.address}});
    // Both lists are moved from here, which is fine because they are declared inside the loop and
    // start afresh for the next region.
    regions.push_back({{"code", r.code}, {"sessions", std::move(sessions)}, {"rooms", std::move(rooms)}});
  }
  // A state other than Connected or Lost reads "none".
  const char* directory = status.directory == DirectoryState::Connected ? "connected"
                          : status.directory == DirectoryState::Lost    ? "lost"
                                                                        : "none";
  const ServerFigures& f = status.server;
  nlohmann::json tickTime = nlohmann::json::array();
  // The last bucket's bound is the string "+Inf", so kTickTimeBuckets is not read at that index:
  // with 4 buckets, 0 to 2 give numbers and 3 gives "+Inf". Counts are passed on as they stand.
  for (size_t i = 0; i < kTickTimeBucketCount; ++i)
    tickTime.push_back({{"le", i + 1 < kTickTimeBucketCount ? nlohmann::json(kTickTimeBuckets[i]) : nlohmann::json("+Inf")},
                        {"count", f.tickTimeCounts[i]}});
  // The tick time sum goes from microseconds to seconds as a double, so 2,500,000 prints as 2.5.
  const nlohmann::json server = {
      {"sessions", f.sessions},
      {"players", f.players},
      {"connections", f.connections},
      {"datagramsIn", f.datagramsIn},
      {"datagramsOut", f.datagramsOut},
      {"bytesIn", f.bytesIn},
      {"bytesOut", f.bytesOut},
      {"dropped",
       {{"malformed", f.droppedMalformed},
        {"rateLimited", f.droppedRateLimited},
        {"refused", f.droppedRefused},
        {"unparsedDatagrams", f.junkDropped},
        {"connectsRefused", f.connectsRefused},
        {"handshakesExpired", f.handshakesExpired}}},
      {"closedForAbuse", f.closedForAbuse},
      {"drainsRefused", f.drainsRefused},
      {"directoryErrors", f.directoryErrors},
      {"tickTimeBuckets", std::move(tickTime)},
      {"tickTimeSumSeconds", static_cast<double>(f.tickTimeSumMicros) / 1e6}};
  // Names were checked as UTF-8 when they arrived; replace anything else rather than throw.
  return nlohmann::json{{"state", status.draining ? "draining" : "serving"},
                        {"regions", std::move(regions)},
                        {"directory", directory},
                        {"server", server}}
      .dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace soccer
