/*
 * Plays a timeline of nested tweens and callbacks. Insert, InsertCallback and Shift lay the items
 * out until the sequence starts; Startup then sorts them. Render splits a move into passes, one
 * for each loop it touches; Pass turns loop positions into item times through Local, and Drive
 * moves the items between two such times. The fresh-pass flag records whether callbacks at the
 * first instant are still owed.
 */
#include "engine/tween/SequenceCore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::detail {

bool SequenceCore::Editable(const char* what) const {
  if (killed) return false;
  if (started || parent) {
    Log::Warning(Log::Cat("tween: ", what, " on a sequence that has started or is nested is ignored"));
    return false;
  }
  return true;
}

bool SequenceCore::CanAdopt(const TweenCore* tween, const char* what) const {
  const char* problem = nullptr;
  if (!tween) {
    problem = "an empty tween";
  } else if (tween->killed) {
    problem = "a killed tween";
  } else if (tween->parent) {
    problem = "a tween that is in a sequence already";
  } else if (tween->started) {
    problem = "a tween that has started";
  } else {
    for (const TweenCore* s = this; s; s = s->parent)
      if (s == tween) problem = "a sequence into itself";
  }
  if (problem) Log::Warning(Log::Cat("tween: ", what, " of ", problem, " is ignored"));
  return !problem;
}

int64_t SequenceCore::Span(const TweenCore& tween) {
  // Endless loops count as one pass, since Insert cuts them to one.
  return AddTimes(tween.delay, tween.loops < 0 ? tween.duration : tween.FullDuration());
}

void SequenceCore::Insert(int64_t at, std::shared_ptr<TweenCore> tween) {
  if (tween->loops < 0) {
    Log::Warning("tween: endless loops inside a sequence play once");
    tween->loops = 1;
  }
  // The delay moves into the item's start and is then cleared, so it isn't waited for twice. At 1
  // s, with a delay of 0.5 s and two loops of 1 s, the item runs from 1.5 s to 3.5 s.
  at = AddTimes(at, tween->delay);
  tween->delay = tween->delayElapsed = 0;
  tween->delayDone = true;
  tween->parent = this;
  int64_t end = AddTimes(at, tween->FullDuration());
  duration = std::max(duration, end);
  lastInsert_ = at;
  items_.push_back({at, end, std::move(tween), {}});
}

void SequenceCore::InsertCallback(int64_t at, std::function<void()> callback) {
  duration = std::max(duration, at);
  items_.push_back({at, at, nullptr, std::move(callback)});
}

void SequenceCore::Shift(int64_t by) {
  for (auto& item : items_) {
    item.start = AddTimes(item.start, by);
    item.end = AddTimes(item.end, by);
  }
  duration = AddTimes(duration, by);
  lastInsert_ = AddTimes(lastInsert_, by);
}

void SequenceCore::Kill(bool withCallbacks) {
  if (killed) return;
  TweenCore::Kill(withCallbacks);
  for (auto& item : items_)
    if (item.tween) item.tween->Kill(withCallbacks);
}

void SequenceCore::Startup() {
  // Drive stops at the first item that starts too late, so it needs this order; the stable sort
  // keeps callbacks at the same time in the order they were added.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
}

void SequenceCore::Render(Point from, Point to, Mode mode, bool backward) {
  if (backward)
    Backward(from, to, mode);
  else
    Forward(from, to, mode);
}

void SequenceCore::Forward(Point from, Point to, Mode mode) {
  if (duration == 0) {
    Drive(0, 0, freshPass_, mode);
  } else {
    auto [first, fromPosition] = from;
    auto [last, toPosition] = to;
    bool restart = loopType == LoopType::Restart;
    // From 8 s in loop 0 to 3 s in loop 2 of a 10 s timeline, the passes are 8 to 10, 0 to 10 and
    // 0 to 3.
    for (int64_t loop = first; loop <= last && !killed; ++loop) {
      // A restart loop begins from the start values again: put the items back first.
      if (loop != first && restart) Drive(duration, 0, false, Mode::Silent);
      // A yoyo pass starts where the last one ended, so only a restart owes the callbacks at its
      // first instant again.
      Pass(loop, loop == first ? fromPosition : 0, loop == last ? toPosition : duration,
           loop == first ? freshPass_ : restart, mode);
    }
  }
  freshPass_ = false;
}

void SequenceCore::Backward(Point from, Point to, Mode mode) {
  if (duration > 0) {
    auto [first, fromPosition] = from;
    auto [last, toPosition] = to;
    bool restart = loopType == LoopType::Restart;
    for (int64_t loop = first; loop >= last && !killed; --loop) {
      if (loop != first && restart) Drive(0, duration, false, Mode::Silent);
      Pass(loop, loop == first ? fromPosition : duration, loop == last ? toPosition : 0, false, mode);
    }
  }
  // A rewind owes the callbacks at the start again; a pass played backwards has fired them.
  if (to.loop == 0 && to.position == 0 && mode == Mode::Silent) freshPass_ = true;
}

void SequenceCore::RenderEnd(Point from) {
  if (duration == 0) {
    Drive(0, 0, freshPass_, Mode::Play);
    freshPass_ = false;
    return;
  }
  // The rest of the current pass plays, so that what it owes runs once; the final loop's end
  // is then set silently.
  auto [loop, position] = from;
  Pass(loop, position, duration, freshPass_, Mode::Play);
  freshPass_ = false;
  // Loops in between are skipped. In a yoyo of two loops completed during the first, the items
  // play to the end and then jump back to the start, where the second loop would have ended.
  bool reversed = Reversed(loop), finalReversed = Reversed(loops - 1);
  if (!killed && reversed != finalReversed)
    Drive(Local(duration, reversed), Local(duration, finalReversed), false, Mode::Silent);
}

// A linear ease keeps exact microseconds. Any other divides by the duration, so the callers deal
// with a zero duration first.
int64_t SequenceCore::Local(int64_t position, bool reversed) const {
  int64_t time = reversed ? duration - position : position;
  if (ease == Ease::Linear) return time;
  return std::llround(double(duration) * Evaluate(ease, float(double(time) / double(duration))));
}

void SequenceCore::Pass(int64_t loop, int64_t from, int64_t to, bool includeFrom, Mode mode) {
  bool reversed = Reversed(loop);
  Drive(Local(from, reversed), Local(to, reversed), includeFrom && !reversed, mode);
}

// Forward fires the times after `from` up to and including `to`; backward fires those from `to` up
// to but not including `from`, so a yoyo's turning point fires once.
void SequenceCore::Drive(int64_t from, int64_t to, bool includeFrom, Mode mode) {
  if (to >= from) {
    for (size_t i = 0; i < items_.size() && !killed; ++i) {
      Item& item = items_[i];
      if (item.start > to) break;  // sorted by start
      if (!item.tween) {
        bool crossed = item.start > from || (includeFrom && item.start == from);
        if (crossed && mode == Mode::Play) Fire(item.callback);
      } else if (item.end > from || !item.tween->complete) {
        item.tween->Goto(to - item.start, mode, false);
      }
    }
  } else {
    // Latest first, so that where items share a value the earliest writes last and its state
    // remains.
    for (size_t i = items_.size(); i-- > 0 && !killed;) {
      Item& item = items_[i];
      if (!item.tween) {
        if (item.start >= to && item.start < from && mode == Mode::Play) Fire(item.callback);
      } else if (item.tween->started && item.start <= from && item.end > to) {
        item.tween->Goto(std::max<int64_t>(to - item.start, 0), mode, true);
      }
    }
  }
}

}  // namespace engine::detail
