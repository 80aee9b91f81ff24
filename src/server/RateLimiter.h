#pragma once

namespace soccer {

// A token bucket: `rate` tokens a second flow in, up to `burst`; each use
// takes its cost or is refused. A client's honest traffic (a state packet
// each tick, a ping each second, a few RPCs) stays far below the limits the
// server sets, so only a flood is cut.
class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}

  bool Take(double cost, double now) {
    if (now > last_) {
      tokens_ = tokens_ + (now - last_) * rate_;
      if (tokens_ > burst_) tokens_ = burst_;
      last_ = now;
    }
    if (tokens_ < cost) return false;
    tokens_ -= cost;
    return true;
  }

 private:
  double rate_;
  double burst_;
  double tokens_;
  double last_ = 0.0;
};

}  // namespace soccer
