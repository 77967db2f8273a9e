#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Clock;
class RoutineScheduler;

// Awaitables for routines. Every wait resumes in a later frame, never at once.
struct WaitSeconds {
  double seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

namespace detail {
struct RoutineRun;
}

// A timed routine: a C++20 coroutine run by the engine's scheduler. Write one as a function
// returning Routine that uses co_await on the awaitables above, on another Routine (run nested,
// resumes when it ends) or on a RoutineHandle (waits until that routine has ended).
class Routine {
 public:
  struct promise_type {
    detail::RoutineRun* run = nullptr;
    bool failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(WaitSeconds wait);
    Suspend await_transform(NextFrame);
    Suspend await_transform(EndOfFrame);
    Suspend await_transform(WaitUntil wait);
    Suspend await_transform(Routine&& child);
    struct HandleAwaiter {
      promise_type* self;
      std::weak_ptr<detail::RoutineRun> awaited;
      bool await_ready() const noexcept;
      void await_suspend(std::coroutine_handle<>) const noexcept;
      void await_resume() const noexcept {}
    };
    HandleAwaiter await_transform(const class RoutineHandle& handle);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Refers to a started routine; stopping it destroys its frames. Empty or ended handles are inert.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineRun> run) : run_(std::move(run)) {}
  bool Running() const;
  void Stop();
  explicit operator bool() const { return Running(); }

 private:
  friend struct Routine::promise_type;
  std::weak_ptr<detail::RoutineRun> run_;
};

namespace detail {
struct RoutineRun {
  enum class Wait { None, Time, Frame, EndOfFrame, Condition, Run };
  RoutineScheduler* scheduler = nullptr;
  const void* owner = nullptr;
  std::vector<Routine::Handle> stack;  // innermost routine last
  Wait wait = Wait::None;
  int64_t wakeMicros = 0;
  int64_t wakeFrame = 0;
  std::function<bool()> condition;
  std::weak_ptr<RoutineRun> awaited;
  bool running = false, stopped = false, finished = false;

  bool Ended() const { return stopped || finished; }
  void DestroyFrames();
  ~RoutineRun() { DestroyFrames(); }
};
}  // namespace detail

// Runs routines frame by frame. Resuming never recurses: a routine that awaits a nested
// routine which ends at once is resumed by the scheduler's loop, not from inside the child.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();

  // Starts a routine owned by owner (any key; nullptr for routines owned by nobody) and runs
  // it up to its first wait.
  RoutineHandle Start(const void* owner, Routine routine);
  void StopOwner(const void* owner);
  void StopAll();
  // The two resume points of a frame: after the updates, and at the end of the frame.
  void ResumeFrame();
  void ResumeEndOfFrame();
  size_t Count() const;
  const Clock& GetClock() const { return clock_; }

 private:
  void Step(detail::RoutineRun& run);
  void Resume(bool endOfFrame);
  const Clock& clock_;
  std::vector<std::shared_ptr<detail::RoutineRun>> runs_;
};

}  // namespace engine
