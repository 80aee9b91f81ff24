#pragma once

#include <map>
#include <string>

namespace soccer {

// Where and as what a runner connects. The World's NetworkConfig holds the
// global copy; a menu copies it, edits the copy and hands it to StartGame.
struct NetworkAppSettings {
  // Look the region up in regionAddresses (true), or go to serverAddress (false).
  bool useNameServer = true;
  std::string appVersion = "1";
  std::string fixedRegion = "asia";
  // Region code -> "host:port". Every region the game offers is here.
  std::map<std::string, std::string> regionAddresses = {
      {"asia", "127.0.0.1:27015"}, {"us", "127.0.0.1:27015"}, {"eu", "127.0.0.1:27015"}, {"sa", "127.0.0.1:27015"}};
  std::string serverAddress = "127.0.0.1:27015";

  // The address to connect to for fixedRegion; empty when the region is unknown.
  std::string AddressForRegion() const {
    if (!useNameServer) return serverAddress;
    auto it = regionAddresses.find(fixedRegion);
    return it == regionAddresses.end() ? std::string() : it->second;
  }
};

}  // namespace soccer
