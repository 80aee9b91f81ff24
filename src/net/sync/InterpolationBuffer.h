#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace soccer {

// The receiving end of a synchroniser: samples of a state as its authority
// had them at its ticks, played back a little in the past so that there is
// almost always a sample on either side to blend between.
//
// Times are in ticks. Each sample's lag (local time of arrival minus its
// tick) is averaged with its spread, and playback runs that far, plus a
// send interval and a little, behind this peer's clock. The delay follows
// the link by running playback slower (down to half speed) when samples
// come later, and faster (up to 10 %) when they come sooner, so playback
// never jumps or runs backwards. Past the newest sample the state is
// carried on by its velocity for at most one send interval, then held. When the authority's state stops changing it
// stops sending; a sample that comes after such a pause is preceded by a
// copy of the last one, since the state held still until just before it.
//
// State provides:
//   static State Interpolate(const State& a, const State& b, float t);
//   static State Extrapolate(const State& s, float seconds);
template <class State>
class InterpolationBuffer {
 public:
  static constexpr size_t kCapacity = 32;
  static constexpr double kPauseTicks = 8.0;     // a longer gap means the state held still
  static constexpr double kMaxExtrapolation = 2.0;
  static constexpr double kMargin = 2.5;          // a send interval and half a tick
  static constexpr double kMinDelay = 1.0;
  static constexpr double kMaxDelay = 30.0;

  explicit InterpolationBuffer(double tickRate = 60.0) : tickRate_(tickRate) {}

  void Add(double tick, double localTime, const State& state) {
    if (count_ > 0 && tick <= Newest().tick) return;  // late or repeated
    const double lag = localTime - tick;
    if (count_ == 0) {
      meanLag_ = lag;
      spread_ = 0.0;
      delay_ = std::clamp(lag + kMargin, kMinDelay, kMaxDelay);
      lastLocal_ = localTime;
    } else {
      if (tick - Newest().tick > kPauseTicks) Push(tick - 1.0, Newest().state);
      const double d = lag - meanLag_;
      meanLag_ += 0.1 * d;
      spread_ += 0.1 * (std::fabs(d) - spread_);
    }
    Push(tick, state);
  }

  // The state at this peer's time `localTime`; false before the first sample.
  bool Sample(double localTime, State& out) {
    if (count_ == 0) return false;
    const double elapsed = std::max(0.0, localTime - lastLocal_);
    lastLocal_ = localTime;
    const double target = std::clamp(meanLag_ + 2.0 * spread_ + kMargin, kMinDelay, kMaxDelay);
    delay_ += std::clamp(target - delay_, -0.1 * elapsed, 0.5 * elapsed);
    if (std::fabs(target - delay_) > 20.0) delay_ = target;  // the link changed beyond smoothing
    const double at = localTime - delay_;

    if (at <= Oldest().tick || count_ == 1) {
      out = count_ == 1 && at > Oldest().tick ? Ahead(Oldest(), at) : Oldest().state;
      return true;
    }
    if (at >= Newest().tick) {
      out = Ahead(Newest(), at);
      return true;
    }
    for (size_t i = 1; i < count_; ++i) {
      const Entry& b = At(i);
      if (b.tick < at) continue;
      const Entry& a = At(i - 1);
      out = State::Interpolate(a.state, b.state, static_cast<float>((at - a.tick) / (b.tick - a.tick)));
      return true;
    }
    out = Newest().state;
    return true;
  }

  const State* NewestState() const { return count_ ? &Newest().state : nullptr; }
  size_t Size() const { return count_; }
  double Delay() const { return delay_; }
  void Reset() { count_ = 0; }

 private:
  struct Entry {
    double tick = 0.0;
    State state{};
  };

  void Push(double tick, const State& state) {
    if (count_ == kCapacity) {
      first_ = (first_ + 1) % kCapacity;
      --count_;
    }
    entries_[(first_ + count_) % kCapacity] = {tick, state};
    ++count_;
  }
  const Entry& At(size_t i) const { return entries_[(first_ + i) % kCapacity]; }
  const Entry& Oldest() const { return At(0); }
  const Entry& Newest() const { return At(count_ - 1); }
  State Ahead(const Entry& e, double at) const {
    const double ticks = std::min(at - e.tick, kMaxExtrapolation);
    return State::Extrapolate(e.state, static_cast<float>(ticks / tickRate_));
  }

  double tickRate_;
  std::array<Entry, kCapacity> entries_{};
  size_t first_ = 0;
  size_t count_ = 0;
  double meanLag_ = 0.0;
  double spread_ = 0.0;
  double delay_ = 2.0;
  double lastLocal_ = 0.0;
};

}  // namespace soccer
