/*
 * Runs delayed calls, next-frame calls and coroutines from three lists, each entry tied to the
 * component it belongs to. Invoke, NextFrame and StartCoroutine add entries, and RunDue works
 * through the lists in that order once per pass. Code run by a pass may add or cancel work, so
 * cancelling only sets flags and RunDue removes flagged entries after each walk. Forget is the
 * exception and erases at once.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace soccer {

namespace {
// Frame times are sums of float steps; a call due "now" must not slip a frame
// because of rounding.
constexpr double kDueSlack = 1e-6;
}  // namespace

void Scheduler::Invoke(Component& target, std::string_view method, double now, float delay, float rate) {
  const NamedMethod* named = FindNamedMethod(target.Methods(), method);
  if (!named) {
    log_.Error("Invoke: " + target.TypeName() + " has no method named \"" + std::string(method) + "\"");
    return;
  }
  // Keeps the table's name, as the caller's text may be gone by the time the call is due. A
  // negative delay counts as 0.
  invokes_.push_back({&target, named->name, now + std::max(0.0f, delay), rate, nextOrder_++, false});
}

void Scheduler::Cancel(const Component& target, std::string_view method) {
  // Only flagged, since erasing here would shift the entries under a RunDue that is calling the
  // method which cancels.
  for (PendingInvoke& p : invokes_)
    if (p.target == &target && p.method == method) p.cancelled = true;
}

void Scheduler::Cancel(const Component& target) {
  for (PendingInvoke& p : invokes_)
    if (p.target == &target) p.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& target, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& p) {
    return !p.cancelled && p.target == &target && p.method == method;
  });
}

bool Scheduler::IsInvoking(const Component& target) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const PendingInvoke& p) { return !p.cancelled && p.target == &target; });
}

void Scheduler::NextFrame(Component* owner, std::function<void()> fn) {
  nextFrame_.push_back({owner, std::move(fn), time_.frameCount});
}

void Scheduler::StartCoroutine(Component* owner, Coroutine coroutine, double now) {
  // Release passes ownership of the coroutine frame to the scheduler, which must destroy it
  // exactly once: in Resume when it finishes, or in RunDue or Forget when it is stopped.
  Running r{owner, coroutine.Release(), now, time_.frameCount, false};
  if (!r.handle) return;
  // A coroutine that finishes without waiting never enters the list.
  if (Resume(r, now)) coroutines_.push_back(r);
}

void Scheduler::StopCoroutines(const Component& owner) {
  for (Running& r : coroutines_)
    if (r.owner == &owner) r.stopped = true;
}

bool Scheduler::Resume(Running& r, double now) {
  r.handle.resume();
  // The final suspend keeps a finished frame allocated, so it has to be destroyed by hand. The
  // cleared handle stops the later sweeps from destroying it again.
  if (r.handle.done()) {
    r.handle.destroy();
    r.handle = {};
    return false;
  }
  auto& promise = r.handle.promise();
  // Counted from the pass's time: a wait of 1.5 seconds begun at 10.0 ends at 11.5.
  if (promise.wait == Coroutine::Wait::Seconds) r.resumeAt = now + promise.seconds;
  r.suspendedFrame = time_.frameCount;
  return true;
}

void Scheduler::RunDue(double now) {
  // Named calls, earliest first. Only those scheduled before this pass run.
  const uint64_t orderLimit = nextOrder_;
  for (;;) {
    // Searches the whole list again after every call, because the method just run may have added
    // or cancelled entries.
    size_t best = invokes_.size();
    for (size_t i = 0; i < invokes_.size(); ++i) {
      const PendingInvoke& p = invokes_[i];
      if (p.cancelled || p.order >= orderLimit || p.due > now + kDueSlack) continue;
      if (best == invokes_.size() || p.due < invokes_[best].due ||
          (p.due == invokes_[best].due && p.order < invokes_[best].order))
        best = i;
    }
    if (best == invokes_.size()) break;
    PendingInvoke& p = invokes_[best];
    Component* target = p.target;
    // Looked up before the call, which may schedule more and move this entry.
    const NamedMethod* method = target->IsDestroyed() ? nullptr : FindNamedMethod(target->Methods(), p.method);
    if (p.rate >= 0.0f) {
      // Repeats keep their own rhythm; the next one waits for a later pass.
      p.due += p.rate;
      // The new order number is at or above orderLimit, so a repeat runs at most once per pass.
      // With rate 0.1, due 1.0 and now 1.25, it runs once and becomes due at 1.1; the next pass
      // runs it again, catching up one call at a time.
      p.order = nextOrder_++;
    } else {
      // Flagged before the call, so the method sees itself as no longer pending and may schedule
      // itself again.
      p.cancelled = true;
    }
    if (method) method->call(*target);
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const PendingInvoke& p) { return p.cancelled; }),
                 invokes_.end());

  // Next-frame calls queued in an earlier frame.
  const uint64_t frame = time_.frameCount;
  std::vector<PendingCall> calls;
  std::vector<PendingCall> later;
  // A call queued in frame 7 waits through that frame's pass and runs in frame 8. Due calls are
  // moved out first, so a function that queues another does not grow the list being walked.
  for (PendingCall& c : nextFrame_) (c.frame < frame ? calls : later).push_back(std::move(c));
  nextFrame_.swap(later);
  for (PendingCall& c : calls)
    if (!c.owner || !c.owner->IsDestroyed()) c.fn();

  // Coroutines that existed before this pass.
  const size_t count = coroutines_.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy, because resuming may start another coroutine and reallocate the vector. It is
    // written back afterwards.
    Running r = coroutines_[i];
    if (r.stopped || (r.owner && r.owner->IsDestroyed())) {
      coroutines_[i].stopped = true;
      continue;
    }
    auto& promise = r.handle.promise();
    bool ready = false;
    switch (promise.wait) {
      case Coroutine::Wait::Seconds: ready = r.resumeAt <= now + kDueSlack; break;
      // An empty condition never becomes ready.
      case Coroutine::Wait::Until: ready = promise.until && promise.until(); break;
      case Coroutine::Wait::NextFrame: ready = r.suspendedFrame < frame; break;
      default: ready = true; break;
    }
    if (!ready) continue;
    // Cleared so that the old wait is not taken for the next one, which the awaiter sets when it
    // suspends.
    promise.wait = Coroutine::Wait::None;
    const bool alive = Resume(r, now);
    // A stop requested while the coroutine ran was set on the list entry, not on the copy, so both
    // are merged before the copy overwrites it.
    r.stopped = r.stopped || coroutines_[i].stopped || !alive;
    coroutines_[i] = r;
  }
  for (Running& r : coroutines_)
    if (r.stopped && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  coroutines_.erase(std::remove_if(coroutines_.begin(), coroutines_.end(),
                                   [](const Running& r) { return r.stopped || !r.handle; }),
                    coroutines_.end());
}

// Erases entries and destroys suspended frames at once, leaving no pointer to the owner. It must
// not run while RunDue is walking the lists, whose indexes would shift.
void Scheduler::Forget(const Component& owner) {
  Cancel(owner);
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [&](const PendingInvoke& p) { return p.target == &owner; }),
                 invokes_.end());
  nextFrame_.erase(std::remove_if(nextFrame_.begin(), nextFrame_.end(),
                                  [&](const PendingCall& c) { return c.owner == &owner; }),
                   nextFrame_.end());
  for (Running& r : coroutines_)
    if (r.owner == &owner && r.handle) {
      r.handle.destroy();
      r.handle = {};
      r.stopped = true;
    }
  coroutines_.erase(std::remove_if(coroutines_.begin(), coroutines_.end(),
                                   [](const Running& r) { return !r.handle; }),
                    coroutines_.end());
}

}  // namespace soccer
