/*
 * Installs the default transport factory, which makes an ENet client, or logs the error and
 * returns null.
 */
#include "net/NetworkConfig.h"

#include "engine/core/World.h"
#include "net/transport/EnetTransport.h"

namespace soccer {

NetworkConfig::NetworkConfig(World& world) {
  transportFactory = [&world]() -> std::unique_ptr<Transport> {
    std::string error;
    auto t = EnetTransport::Client(error);
    if (!t) world.log().Error("Network: " + error);
    return t;
  };
}

}  // namespace soccer
