#pragma once

#include <cstdint>
#include <string>

#include "net/NetworkAppSettings.h"

namespace soccer {

// The region settings file: which server serves each region.
//   {"regions": {"asia": "127.0.0.1:27015", "us": "10.0.0.2:27015", ...}}
// Regions not in the file keep their address. False, with a message that
// names the file and the key, for a file that cannot be used; the settings
// are then unchanged.
bool LoadRegionSettings(const std::string& path, NetworkAppSettings& settings, std::string& error);
bool ParseRegionSettings(const std::string& text, const std::string& source, NetworkAppSettings& settings,
                         std::string& error);
// "host:port" with a port of 1 … 65535 and a host of letters, digits, dots,
// dashes and colons; splits it.
bool SplitHostPort(const std::string& address, std::string& host, uint16_t& port);

}  // namespace soccer
