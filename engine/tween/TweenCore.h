#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

namespace engine::detail {

class SequenceCore;

// Seconds as the whole microseconds the clock counts; a negative or non-finite value is logged
// (what names it) and taken as 0.
int64_t ToMicros(float seconds, const char* what);
float ToSeconds(int64_t micros);

// Longer than any timeline: endless loops last this long and sums of times stop here, so that
// no sum overflows.
constexpr int64_t kForever = std::numeric_limits<int64_t>::max() / 4;
inline int64_t AddTimes(int64_t a, int64_t b) { return std::min(a + b, kForever); }

// Whether a move along a timeline runs callbacks (Play) or only sets values (Silent: rewinds
// and jumps inside sequences).
enum class Mode { Play, Silent };

// One tween or sequence: its settings, where it stands on its timeline and its callbacks.
// Times are microseconds; the timeline runs from 0 to duration × loops, without the delay.
struct TweenCore {
  struct Point {
    int64_t loop, position;
  };

  virtual ~TweenCore() = default;

  // What every frame reads comes first, to share cache lines.
  int64_t delay = 0, duration = 0;
  int64_t delayElapsed = 0, elapsed = 0;
  Point at{0, 0};  // where elapsed stands
  int loops = 1;   // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  bool started = false, startFired = false, delayDone = false, complete = false, killed = false, paused = false;
  // A group completion in progress: plain kills wait for it, so its callbacks run exactly once.
  bool completing = false, pendingComplete = false;
  bool relative = false;
  bool watchesLife = false;
  SequenceCore* parent = nullptr;  // set once a sequence drives this tween
  // What the tween animates; once it is gone the tween is dropped without callbacks.
  std::weak_ptr<const void> life;
  std::function<void()> onUpdate;

  const void* target = nullptr;
  std::string id;
  std::function<void()> onStart, onStepComplete, onComplete, onKill;

  int64_t FullDuration() const;
  bool Gone() const { return killed || (watchesLife && life.expired()); }
  // False once gone; a tween whose life ended is marked killed here, silently.
  bool CheckAlive() {
    if (Gone()) killed = true;
    return !killed;
  }
  bool Shielded() const { return completing || pendingComplete; }

  // One frame of a top-level tween: the delay first, then the timeline; kills it at its end.
  void Advance(int64_t deltaMicros);
  // Moves to a time of the timeline (clamped), starting the tween first if needed.
  void Goto(int64_t time, Mode mode, bool backward);
  // Jumps to the end running the callbacks still owed, then kills; false for endless loops or
  // a tween that is gone, already complete or completing.
  bool CompleteNow();
  // Idempotent; with callbacks, OnKill runs.
  virtual void Kill(bool withCallbacks);
  virtual SequenceCore* AsSequence() { return nullptr; }

 protected:
  // The loop a time falls in and the position in it; the exact end of a loop belongs to it.
  Point Split(int64_t time) const;
  bool Reversed(int64_t loop) const { return loopType == LoopType::Yoyo && loop % 2 == 1; }
  // Runs a callback if there is one; false when that left the tween gone.
  bool Fire(const std::function<void()>& callback) { return !callback || Run(callback); }

  // Reads start values.
  virtual void Startup() {}
  // Shows the timeline at `to`, coming from `from`.
  virtual void Render(Point from, Point to, Mode mode, bool backward) = 0;
  // Shows the end of the timeline for a completion, coming from `from`.
  virtual void RenderEnd(Point from) { Render(from, at, Mode::Silent, false); }

 private:
  bool Run(const std::function<void()>& callback);
  void StartOnce();
  // Split, without a division while the time stays in the current loop.
  Point Locate(int64_t time) const;
  int64_t LoopsDone(Point point) const { return point.loop + (point.position == duration); }
};

}  // namespace engine::detail
