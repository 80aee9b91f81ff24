#pragma once

#include <functional>
#include <memory>

#include "net/NetworkAppSettings.h"

namespace soccer {

class NetworkRunner;
class Transport;
class World;

// The networking layer's per-World settings: the global application
// settings that menus copy, and how a runner gets its transport (ENet by
// default; tests hand in the memory network's).
class NetworkConfig {
 public:
  explicit NetworkConfig(World& world);

  NetworkAppSettings appSettings;
  std::function<std::unique_ptr<Transport>()> transportFactory;
  // The World's runner, while there is one.
  NetworkRunner* runner = nullptr;
};

}  // namespace soccer
