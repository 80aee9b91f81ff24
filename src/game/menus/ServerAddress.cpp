/*
 * Checks that the address parses before touching anything, then writes the same text over each
 * region already in the World's network settings and over the general server address; a refusal
 * changes nothing.
 */
#include "game/menus/ServerAddress.h"

#include "engine/core/World.h"
#include "net/NetworkConfig.h"
#include "net/RegionSettings.h"

namespace soccer {

bool UseServerAddress(World& world, const std::string& hostPort, std::string& error) {
  std::string host;
  uint16_t port = 0;
  if (!SplitHostPort(hostPort, host, port)) {
    error = "--server must be HOST:PORT with a port of 1 to 65535";
    return false;
  }
  NetworkAppSettings& app = world.Service<NetworkConfig>().appSettings;
  for (auto& [region, address] : app.regionAddresses) address = hostPort;
  app.serverAddress = hostPort;
  return true;
}

}  // namespace soccer
