#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace soccer {

// Work that spans frames, run by the World's scheduler on the main thread:
//
//   Coroutine Countdown() { co_await WaitForSeconds{1.0f}; Finish(); }
//   StartCoroutine(Countdown());
//
// It runs at once up to its first wait, then resumes in the frame where the
// wait is over. It stops when its component is destroyed.
class Coroutine {
 public:
  enum class Wait { None, NextFrame, Seconds, Until };

  struct promise_type {
    Wait wait = Wait::None;
    float seconds = 0.0f;
    std::function<bool()> until;

    Coroutine get_return_object() {
      return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  explicit Coroutine(Handle h) : handle_(h) {}
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Coroutine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept { h.promise().wait = Coroutine::Wait::NextFrame; }
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = Coroutine::Wait::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Checked once a frame; resumes in the first frame where it holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Coroutine::Handle h) {
    h.promise().wait = Coroutine::Wait::Until;
    h.promise().until = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace soccer
