// Step-wise routines as C++20 coroutines.
// Header only; routines are stepped by engine/core/routine_scheduler.cpp.
//
//   Routine FadeOut(float seconds) {
//     co_await WaitSeconds{0.5f};   // scaled game time; a paused game (time scale 0) stops it
//     co_await NextFrame{};         // resumes in the next frame's routine pass
//   }
//   StartRoutine(FadeOut(1.5f));    // the first step runs inside this call
//
// A routine is owned by the component that started it and stops when that component is destroyed
// or its object deactivated. Do not capture raw pointers to other objects across a wait: hold a
// Ref and test it after resuming.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace tinwing {

struct WaitSeconds {
  float seconds = 0;
};
struct NextFrame {};

class Routine {
 public:
  struct promise_type {
    // Wait state read by the scheduler.
    float waitSeconds = 0;  // > 0: resume when this much scaled time has passed
    bool waitFrame = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitSeconds w) {
      waitSeconds = w.seconds;
      waitFrame = w.seconds <= 0;
      return {};
    }
    Awaiter await_transform(NextFrame) {
      waitSeconds = 0;
      waitFrame = true;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine frame to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Identifies a started routine; 0 is none.
using RoutineHandle = uint64_t;

}  // namespace tinwing
