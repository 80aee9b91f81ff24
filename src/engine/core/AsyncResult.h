#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Coroutine.h"

namespace soccer {

// The result of asynchronous work (a session start, an HTTP request) that
// completes on the main thread. The producer keeps an AsyncResult and calls
// Resolve from the main thread (a worker thread posts through World::Post);
// consumers ask IsDone, add Then callbacks, or co_await it in a Coroutine.
template <class T>
class AsyncResult {
 public:
  AsyncResult() : state_(std::make_shared<State>()) {}

  bool IsDone() const { return state_->done; }
  const T& Value() const { return state_->value; }

  // Runs fn with the value when it arrives, or at once if it is there.
  void Then(std::function<void(const T&)> fn) const {
    if (state_->done)
      fn(state_->value);
    else
      state_->callbacks.push_back(std::move(fn));
  }

  void Resolve(T value) const {
    if (state_->done) return;
    state_->value = std::move(value);
    state_->done = true;
    auto callbacks = std::move(state_->callbacks);
    for (auto& fn : callbacks) fn(state_->value);
  }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(Coroutine::Handle h) const {
    h.promise().wait = Coroutine::Wait::Until;
    h.promise().until = [s = state_] { return s->done; };
  }
  const T& await_resume() const { return state_->value; }

 private:
  struct State {
    bool done = false;
    T value{};
    std::vector<std::function<void(const T&)>> callbacks;
  };
  std::shared_ptr<State> state_;
};

}  // namespace soccer
