/*
 * Reads a JSON table of regions into the network settings, accepting it whole or not at all.
 * LoadRegionSettings fetches the text and passes it to ParseRegionSettings, which checks size,
 * nesting and shape, then tests each address with SplitHostPort. The split host and port serve
 * just as a check there: the settings keep the address as the original string.
 */
#include "net/RegionSettings.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/data/DataError.h"
#include "engine/data/JsonLimits.h"
#include "net/protocol/Limits.h"

namespace soccer {

bool SplitHostPort(const std::string& address, std::string& host, uint16_t& port) {
  // The last colon is the separator, so a host may hold colons itself: "::1:27015" gives host
  // "::1" and port 27015.
  const size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size() || address.size() > 255) return false;
  // host is written before the port is checked, so after a false return it may already be changed;
  // port is set just on success.
  host = address.substr(0, colon);
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
  unsigned value = 0;
  for (size_t i = colon + 1; i < address.size(); ++i) {
    const char c = address[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps value at 65535 or less before the next multiplication, so a
    // long run of digits can't overflow it.
    if (value > 65535) return false;
  }
  if (value == 0) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

namespace {
// A table of a few regions; anything near this size is not one.
constexpr size_t kMaxRegionFileBytes = 1u << 20;
}  // namespace

bool ParseRegionSettings(const std::string& text, const std::string& source, NetworkAppSettings& settings,
                         std::string& error) {
  if (text.size() > kMaxRegionFileBytes || jsonlimits::DepthFaultAt(text) != 0) {
    error = source + ": larger or deeper than a region table may be";
    return false;
  }
  // The false turns exceptions off; a syntax error comes back as a discarded value instead.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = source + ": not a JSON object";
    return false;
  }
  auto regions = doc.find("regions");
  if (regions == doc.end() || !regions->is_object()) {
    error = source + ": \"regions\" must be an object of region codes to \"host:port\"";
    return false;
  }
  // Entries go into a copy, so a bad one halfway through the table leaves settings as they were.
  std::map<std::string, std::string> parsed = settings.regionAddresses;
  for (auto it = regions->begin(); it != regions->end(); ++it) {
    const std::string key = "regions." + it.key();
    if (it.key().empty() || it.key().size() > netlimits::kMaxRegionChars) {
      error = source + ": " + key + ": a region code has 1 to 8 characters";
      return false;
    }
    std::string host;
    uint16_t port = 0;
    if (!it->is_string() || !SplitHostPort(it->get<std::string>(), host, port)) {
      error = source + ": " + key + ": expected \"host:port\"";
      return false;
    }
    parsed[it.key()] = it->get<std::string>();
  }
  settings.regionAddresses = std::move(parsed);
  return true;
}

bool LoadRegionSettings(const std::string& path, NetworkAppSettings& settings, std::string& error) {
  std::string text;
  try {
    text = ReadDataText(path, path, kMaxRegionFileBytes);
  } catch (const DataError& e) {
    error = e.what();
    return false;
  }
  return ParseRegionSettings(text, path, settings, error);
}

}  // namespace soccer
