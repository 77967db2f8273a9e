/*
 * Drives coroutines from frame to frame. Each started routine becomes a RoutineRun with a stack of
 * coroutine frames. An await_transform overload notes in the run what it waits for, Step then
 * returns, and a later Resume pass tests that note and steps the run again. A routine can be
 * stopped from inside itself, so the running flag decides whether its frames are destroyed at once
 * or when Step unwinds.
 */
#include "engine/core/Routine.h"

#include <cmath>
#include <exception>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace engine {

using detail::RoutineRun;

// Rethrows only to learn the exception's type for the log. The failed flag tells Step to end the
// whole run, so routines awaiting this one are not resumed.
void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(Log::Cat("routine failed: ", e.what()));
  } catch (...) {
    Log::Error("routine failed with an unknown exception");
  }
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitSeconds wait) {
  run->wait = RoutineRun::Wait::Time;
  // Counted in game time. A zero or negative wait still suspends and is due at the next
  // ResumeFrame.
  run->wakeMicros = run->scheduler->GetClock().GameMicros() + std::llround(wait.seconds * Clock::kMicros);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  run->wait = RoutineRun::Wait::Frame;
  // Asked for in frame 7, this is due at frame 8, so a ResumeFrame still in frame 7 leaves it
  // waiting.
  run->wakeFrame = run->scheduler->GetClock().FrameCount() + 1;
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(EndOfFrame) {
  run->wait = RoutineRun::Wait::EndOfFrame;
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil wait) {
  run->wait = RoutineRun::Wait::Condition;
  // Kept in the run and first tested by the next ResumeFrame, even if it already holds.
  run->condition = std::move(wait.condition);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& child) {
  // Takes the frame over from the temporary, whose destructor would otherwise destroy it while it
  // is on the stack.
  Handle h = child.Release();
  h.promise().run = run;
  run->stack.push_back(h);
  run->wait = RoutineRun::Wait::None;  // the scheduler's loop starts the child right away
  return {};
}

Routine::promise_type::HandleAwaiter Routine::promise_type::await_transform(const RoutineHandle& handle) {
  return {this, handle.run_};
}

bool Routine::promise_type::HandleAwaiter::await_ready() const noexcept {
  auto other = awaited.lock();
  // A run that has ended or is gone needs no wait: the awaiting routine carries on without
  // suspending.
  return !other || other->Ended();
}

void Routine::promise_type::HandleAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {
  self->run->wait = RoutineRun::Wait::Run;
  self->run->awaited = awaited;
}

bool RoutineHandle::Running() const {
  auto run = run_.lock();
  return run && !run->Ended();
}

void RoutineHandle::Stop() {
  auto run = run_.lock();
  if (!run || run->Ended()) return;
  run->stopped = true;
  // A running routine's frame is still executing and cannot be destroyed here; Step does it once
  // resume returns.
  if (!run->running) run->DestroyFrames();
}

void RoutineRun::DestroyFrames() {
  // Innermost first, because a child may refer to its parent's locals. Each handle leaves the
  // stack before its frame dies, so destructors that call back here do not meet it again.
  while (!stack.empty()) {
    auto h = stack.back();
    stack.pop_back();
    h.destroy();
  }
  condition = nullptr;
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(const void* owner, Routine routine) {
  auto h = routine.Release();
  if (!h) return {};
  auto run = std::make_shared<RoutineRun>();
  run->scheduler = this;
  run->owner = owner;
  h.promise().run = run.get();
  run->stack.push_back(h);
  // Listed before the first step, so StopOwner or StopAll called from inside the routine reaches
  // it.
  runs_.push_back(run);
  Step(*run);
  return RoutineHandle(run);
}

// Resumes the innermost routine until the run really waits or ends. If a parent awaits a child
// that ends at once, the loop resumes the parent, the child, then the parent again.
void RoutineScheduler::Step(RoutineRun& run) {
  run.running = true;
  while (!run.stopped && !run.stack.empty()) {
    auto top = run.stack.back();
    // Cleared first, so that an old wait is not mistaken for a new one.
    run.wait = RoutineRun::Wait::None;
    top.resume();
    if (run.stopped) break;
    if (top.done()) {
      bool failed = top.promise().failed;
      run.stack.pop_back();
      top.destroy();
      if (failed) run.stopped = true;
      continue;  // resume the routine that awaited this one
    }
    if (run.wait != RoutineRun::Wait::None) break;  // a real wait; else a child was pushed
  }
  run.running = false;
  if (run.stack.empty() && !run.stopped) run.finished = true;
  if (run.stopped) run.DestroyFrames();
}

void RoutineScheduler::StopOwner(const void* owner) {
  for (auto& run : runs_) {
    if (run->owner != owner || run->Ended()) continue;
    run->stopped = true;
    if (!run->running) run->DestroyFrames();
  }
}

void RoutineScheduler::StopAll() {
  // Takes the list away first, so that frame destructors which start or stop routines do not
  // disturb this loop.
  auto runs = std::move(runs_);
  for (auto& run : runs) {
    run->stopped = true;
    if (!run->running) run->DestroyFrames();
  }
}

void RoutineScheduler::ResumeFrame() { Resume(false); }
void RoutineScheduler::ResumeEndOfFrame() { Resume(true); }

void RoutineScheduler::Resume(bool endOfFrame) {
  // Routines started during this pass have already run to their first wait: skip them.
  const size_t count = runs_.size();
  // The second bound matters when a routine calls StopAll, which empties runs_ during the pass.
  for (size_t i = 0; i < count && i < runs_.size(); ++i) {
    auto run = runs_[i];  // keeps the run alive while it steps
    if (run->Ended() || run->running) continue;
    using W = RoutineRun::Wait;
    bool ready = false;
    if (endOfFrame) {
      ready = run->wait == W::EndOfFrame;
    } else {
      switch (run->wait) {
        case W::Time: ready = clock_.GameMicros() >= run->wakeMicros; break;
        case W::Frame: ready = clock_.FrameCount() >= run->wakeFrame; break;
        case W::Condition: ready = !run->condition || run->condition(); break;
        case W::Run: {
          auto other = run->awaited.lock();
          // List order counts: a run placed after the one it awaits can resume in the same pass,
          // one placed before it waits for the next.
          ready = !other || other->Ended();
          break;
        }
        default: break;
      }
    }
    if (ready && !run->Ended()) Step(*run);
  }
  // Removal waits until the pass is over, so the indexes above stay valid.
  std::erase_if(runs_, [](const auto& run) { return run->Ended() && !run->running; });
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& run : runs_) n += !run->Ended();
  return n;
}

}  // namespace engine
