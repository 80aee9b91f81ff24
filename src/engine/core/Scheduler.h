#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"

namespace soccer {

class Component;
class Log;
struct Time;

// Delayed and repeating calls by method name, next-frame calls and
// coroutines of one World. Everything runs on the main thread in the
// World's timer pass (after Update). A call's name must be in its class's
// method table (Component::Methods); one that is not logs an error and is
// not scheduled.
class Scheduler {
 public:
  // `time` is the World's clock: calls and waits for "the next frame" are
  // told apart by its frame count.
  Scheduler(Log& log, const Time& time) : log_(log), time_(time) {}
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // rate < 0: once. Otherwise repeats every `rate` seconds after the first call.
  void Invoke(Component& target, std::string_view method, double now, float delay, float rate = -1.0f);
  void Cancel(const Component& target, std::string_view method);
  void Cancel(const Component& target);
  bool IsInvoking(const Component& target, std::string_view method) const;
  bool IsInvoking(const Component& target) const;

  // Runs fn in the timer pass of the frame after this one (also when queued
  // before this frame's pass); dropped if owner is destroyed first.
  void NextFrame(Component* owner, std::function<void()> fn);

  // Runs the coroutine up to its first wait at once.
  void StartCoroutine(Component* owner, Coroutine coroutine, double now);
  void StopCoroutines(const Component& owner);

  // Calls everything due at `now`, in due order (ties in schedule order).
  // Work scheduled while this runs waits for the next pass.
  void RunDue(double now);
  // Drops everything that belongs to a destroyed component.
  void Forget(const Component& owner);

  size_t PendingInvokes() const { return invokes_.size(); }
  size_t RunningCoroutines() const { return coroutines_.size(); }

 private:
  struct PendingInvoke {
    Component* target;
    // The name as the target's method table holds it: those tables are
    // static, so keeping a call asks for no copy of the name.
    std::string_view method;
    double due;
    float rate;
    uint64_t order;
    bool cancelled;
  };
  struct PendingCall {
    Component* owner;
    std::function<void()> fn;
    uint64_t frame;  // frame in which it was queued
  };
  struct Running {
    Component* owner;
    Coroutine::Handle handle;
    double resumeAt;
    uint64_t suspendedFrame;
    bool stopped;
  };

  // Resumes the coroutine and records what it now waits for; false when it finished.
  bool Resume(Running& r, double now);

  Log& log_;
  const Time& time_;
  std::vector<PendingInvoke> invokes_;
  std::vector<PendingCall> nextFrame_;
  std::vector<Running> coroutines_;
  uint64_t nextOrder_ = 0;
  bool running_ = false;
};

}  // namespace soccer
