/*
 * Turns a server's directory entry into compact JSON text and back. Format writes what it is
 * given, while Parse treats its text as foreign and checks presence, then type and range, before
 * it copies a field. That order matters because the JSON library's typed reads throw on a
 * mismatch. One bad field, even in a single listed session, rejects the whole entry, so a caller
 * gets a complete FleetServer or nothing.
 */
#include "server/DirectoryRecord.h"

#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"
#include "net/protocol/Limits.h"

namespace soccer {

namespace {

constexpr size_t kMaxListed = netlimits::kMaxStatusRooms;

// The limit counts bytes, not characters. The type test has to come first, since get_ref throws on
// anything but a string.
bool IsText(const nlohmann::json& j, size_t maxBytes) {
  return j.is_string() && j.get_ref<const std::string&>().size() <= maxBytes &&
         Utf8::IsValid(j.get_ref<const std::string&>());
}

// The parser stores non-negative integers as unsigned, so -1 and 2.0 both fail here. The cap is
// what lets callers narrow the value later: 4294967296 is refused against UINT32_MAX instead of
// becoming 0.
bool IsCount(const nlohmann::json& j, uint64_t max) {
  return j.is_number_unsigned() && j.get<uint64_t>() <= max;
}

}  // namespace

std::string DirectoryRecord::Format(const FleetServer& server) {
  nlohmann::json listed = nlohmann::json::array();
  for (const ListedSession& s : server.listed)
    listed.push_back({{"region", s.region},
                      {"name", s.name},
                      {"visible", s.isVisible},
                      {"open", s.isOpen},
                      {"players", s.players},
                      {"capacity", s.capacity},
                      {"app", s.appVersion},
                      {"scene", s.scene}});
  // With the replace handler, invalid UTF-8 in a name turns into U+FFFD; the default handler would
  // throw out of dump.
  return nlohmann::json{{"id", server.id},
                        {"address", server.address},
                        {"regions", server.regions},
                        {"capacity", server.capacity},
                        {"sessions", server.sessions},
                        {"players", server.players},
                        {"listed", std::move(listed)}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<FleetServer> DirectoryRecord::Parse(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // Key presence is settled first because operator[] on a const object must not be used with a
  // missing key.
  auto has = [&](const char* key) { return j.contains(key); };
  if (!has("id") || !has("address") || !has("regions") || !has("capacity") || !has("sessions") ||
      !has("players") || !has("listed"))
    return std::nullopt;
  if (!IsText(j["id"], 64) || !IsText(j["address"], netlimits::kMaxAddressChars) || !j["regions"].is_array() ||
      j["regions"].size() > netlimits::kMaxRegions || !IsCount(j["capacity"], UINT32_MAX) ||
      !IsCount(j["sessions"], UINT32_MAX) || !IsCount(j["players"], UINT32_MAX) || !j["listed"].is_array() ||
      j["listed"].size() > kMaxListed)
    return std::nullopt;
  FleetServer server;
  server.id = j["id"].get<std::string>();
  server.address = j["address"].get<std::string>();
  if (server.id.empty() || server.address.empty()) return std::nullopt;
  for (const auto& r : j["regions"]) {
    if (!IsText(r, netlimits::kMaxRegionChars) || r.get_ref<const std::string&>().empty()) return std::nullopt;
    server.regions.push_back(r.get<std::string>());
  }
  server.capacity = j["capacity"].get<uint32_t>();
  server.sessions = j["sessions"].get<uint32_t>();
  server.players = j["players"].get<uint32_t>();
  for (const auto& s : j["listed"]) {
    if (!s.is_object()) return std::nullopt;
    for (const char* key : {"region", "name", "visible", "open", "players", "capacity", "app", "scene"})
      if (!s.contains(key)) return std::nullopt;
    // IsText runs before Utf8::Length, so Length only sees valid UTF-8. A name must pass both its
    // byte limit and its character limit, and may not be empty; region and app may be.
    if (!IsText(s["region"], netlimits::kMaxRegionChars) || !IsText(s["name"], netlimits::kMaxSessionNameBytes) ||
        s["name"].get_ref<const std::string&>().empty() ||
        Utf8::Length(s["name"].get_ref<const std::string&>()) > netlimits::kMaxSessionNameChars ||
        !s["visible"].is_boolean() || !s["open"].is_boolean() ||
        !IsCount(s["players"], netlimits::kMaxPlayersPerSession) ||
        !IsCount(s["capacity"], netlimits::kMaxPlayersPerSession) ||
        !IsText(s["app"], netlimits::kMaxAppVersionChars) || !s["scene"].is_number_integer())
      return std::nullopt;
    ListedSession l;
    l.region = s["region"].get<std::string>();
    l.name = s["name"].get<std::string>();
    l.isVisible = s["visible"].get<bool>();
    l.isOpen = s["open"].get<bool>();
    l.players = s["players"].get<uint8_t>();
    l.capacity = s["capacity"].get<uint8_t>();
    l.appVersion = s["app"].get<std::string>();
    // Read wide, then checked: 3000000000 is refused here, where a direct cast to int32_t would
    // change its value.
    const int64_t scene = s["scene"].get<int64_t>();
    if (scene < INT32_MIN || scene > INT32_MAX) return std::nullopt;
    l.scene = static_cast<int32_t>(scene);
    server.listed.push_back(std::move(l));
  }
  return server;
}

}  // namespace soccer
