/*
 * Moves one tween along its timeline and runs its callbacks. Advance uses up the delay and then
 * calls Goto, which starts the tween if needed, places it in a loop, has Render show it and fires
 * what the move has earned. CompleteNow jumps to the end instead. A callback may kill the tween,
 * so each run ends with a check that it is still alive.
 */
#include "engine/tween/TweenCore.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {
constexpr float kLongestSeconds = 1e9f;
}  // namespace

int64_t ToMicros(float seconds, const char* what) {
  if (!std::isfinite(seconds) || seconds < 0) {
    Log::Warning(Log::Cat("tween: ", what, " ", seconds, " is not a time in seconds; 0 is used"));
    return 0;
  }
  // The cap keeps the product at 1e15, well inside int64_t and below kForever.
  return std::llround(double(std::min(seconds, kLongestSeconds)) * 1e6);
}

float ToSeconds(int64_t micros) { return float(double(micros) / 1e6); }

int64_t TweenCore::FullDuration() const {
  int64_t full;
  if (loops < 0 || __builtin_mul_overflow(duration, int64_t(loops), &full) || full > kForever) return kForever;
  return full;
}

bool TweenCore::Run(const std::function<void()>& callback) {
  auto copy = callback;  // a callback may replace itself
  copy();
  return CheckAlive();
}

TweenCore::Point TweenCore::Split(int64_t time) const {
  if (duration == 0) return {complete ? std::max(loops - 1, 0) : 0, 0};
  int64_t loop = time / duration, position = time - loop * duration;
  // With loops of 10, time 25 is loop 2 at 5, but 20 is loop 1 at 10, so that a loop's end is
  // shown as its end.
  if (position == 0 && loop > 0) return {loop - 1, duration};
  return {loop, position};
}

TweenCore::Point TweenCore::Locate(int64_t time) const {
  int64_t loopStart = at.loop * duration;
  if (duration > 0 && time > loopStart && time <= loopStart + duration) return {at.loop, time - loopStart};
  return Split(time);
}

void TweenCore::StartOnce() {
  if (started) return;
  started = true;
  if (loops < 0 && duration == 0) {
    Log::Warning("tween: endless loops of a zero-length tween play once");
    loops = 1;
  }
  Startup();
}

void TweenCore::Advance(int64_t deltaMicros) {
  if (!delayDone) {
    delayElapsed += deltaMicros;
    if (delayElapsed < delay) return;
    delayDone = true;
    // What the frame has left after the delay goes to the timeline: a delay of 0.5 s met by 0.7 s
    // leaves 0.2 s.
    deltaMicros = delayElapsed - delay;
  }
  Goto(AddTimes(elapsed, deltaMicros), Mode::Play, false);
  if (complete) Kill(true);
}

void TweenCore::Goto(int64_t time, Mode mode, bool backward) {
  if (!CheckAlive()) return;
  StartOnce();
  if (!CheckAlive()) return;
  if (mode == Mode::Play && !startFired) {
    startFired = true;
    if (!Fire(onStart)) return;
  }
  Point from = at;
  bool wasComplete = complete;
  int64_t full = FullDuration();
  elapsed = std::clamp<int64_t>(time, 0, full);
  complete = !backward && elapsed == full;
  at = Locate(elapsed);
  Render(from, at, mode, backward);
  if (mode == Mode::Silent || !CheckAlive() || !Fire(onUpdate) || backward) return;
  // One step for each loop end crossed: from 8 in loop 0 to 3 in loop 2 gives two. A zero-length
  // tween earns all its loops at once.
  int64_t steps = duration == 0 ? (complete && !wasComplete ? loops : 0) : LoopsDone(at) - LoopsDone(from);
  for (; steps > 0; --steps)
    if (!Fire(onStepComplete)) return;
  if (complete && !wasComplete) Fire(onComplete);
}

bool TweenCore::CompleteNow() {
  pendingComplete = false;
  if (!CheckAlive() || loops < 0 || complete || completing) return false;
  completing = true;
  StartOnce();
  Point from = at;
  elapsed = FullDuration();
  complete = true;
  at = Split(elapsed);
  if (CheckAlive()) RenderEnd(from);
  if (CheckAlive() && Fire(onUpdate)) Fire(onComplete);
  completing = false;
  Kill(true);
  return true;
}

void TweenCore::Kill(bool withCallbacks) {
  if (killed) return;
  // Marked first, so that a kill from within OnKill returns at once.
  killed = true;
  if (withCallbacks) Fire(onKill);
}

}  // namespace engine::detail
