#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace soccer {

class AgonesSdk;
class RoomServer;

// When a room server tells the orchestrator what: Ready once it listens (the
// first Update), a health ping every kHealthInterval, Allocated when its first
// session starts, its regions and load (sessions) as labels, and Shutdown once
// it has drained. Runs on the server's thread; the calls go out on the SDK's.
class AgonesLifecycle {
 public:
  static constexpr double kHealthInterval = 2.0;
  static constexpr double kLoadLabelInterval = 1.0;

  AgonesLifecycle(AgonesSdk& sdk, std::vector<std::string> regions) : sdk_(sdk), regions_(std::move(regions)) {}

  // `now` in seconds on any steady clock.
  void Update(const RoomServer& server, double now);
  // Shutdown, waited for at most `seconds`. True when it went out.
  bool Finish(double seconds);

 private:
  AgonesSdk& sdk_;
  std::vector<std::string> regions_;
  bool ready_ = false;
  bool allocated_ = false;
  double nextHealth_ = 0.0;
  double nextLoadLabel_ = 0.0;
  size_t labelledLoad_ = 0;
};

}  // namespace soccer
