#pragma once

// A peer World that talks to the real room server over UDP, and a loop that
// steps peers in real time, for the networking end-to-end tests.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/NetHarness.h"

namespace soccer::e2e {

// Every region points at `address`; the arena of the net harness is loaded.
inline std::unique_ptr<World> MakeUdpPeer(const std::string& address, const std::string& name = {}) {
  WorldSettings ws;
  ws.name = name;
  auto world = std::make_unique<World>(ws);
  world->log().SetEcho(false);
  for (const char* region : {"asia", "us", "eu", "sa"})
    world->Service<NetworkConfig>().appSettings.regionAddresses[region] = address;
  world->scenes().Register(nettest::kSceneIndex, "arena", nettest::BuildArena);
  nettest::RegisterTemplates(*world);
  world->LoadScene(nettest::kSceneIndex);
  world->CreateObject("Runner").AddComponent<NetworkRunner>();
  return world;
}

// Real time passes with the frames, so ENet's clock and ours agree.
inline bool StepUntil(const std::vector<World*>& worlds, const std::function<bool()>& done, double seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    for (World* w : worlds) w->Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return done();
}

}  // namespace soccer::e2e
