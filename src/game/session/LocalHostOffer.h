#pragma once

#include <functional>
#include <optional>
#include <string>

namespace soccer {

class World;

// Where a room server started on this machine can be reached: the address
// shown to friends on the network, and the one this game joins it by.
struct HostedServer {
  std::string shownAddress;  // "192.168.1.20:27015"
  std::string joinAddress;   // "127.0.0.1:27015"
};

// The offer to host a room server on this machine when none answers. The
// program that runs the game knows how to start one (the game's layers do
// not reach the server's) and hands that in; the game menu only asks. It
// lives in the World, so it outlasts the arena's reloads between matches.
// world.Service<LocalHostOffer>().
class LocalHostOffer {
 public:
  // Starts the server, or says why it could not.
  using Starter = std::function<std::optional<HostedServer>(std::string& error)>;

  explicit LocalHostOffer(World& /*world*/) {}

  void Offer(Starter starter) { starter_ = std::move(starter); }
  // Whether this run can host at all.
  bool Offered() const { return static_cast<bool>(starter_); }
  bool Hosting() const { return hosted_.has_value(); }
  // Only while Hosting().
  const HostedServer& Hosted() const { return *hosted_; }
  // Starts the server once; later calls answer with the one running.
  bool Start(std::string& error);

 private:
  Starter starter_;
  std::optional<HostedServer> hosted_;
};

}  // namespace soccer
