#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenCore.h"

namespace engine::detail {

// A timeline of nested tweens and callbacks. Each loop is one pass over it; odd yoyo passes
// run backwards. A callback fires when a pass crosses its time; a nested tween is driven to
// the pass's time minus its start.
class SequenceCore : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }
  SequenceCore* AsSequence() override { return this; }

  // False (with a log line) once the sequence has started or is nested itself.
  bool Editable(const char* what) const;
  // False (with a log line) when the tween cannot be nested here.
  bool CanAdopt(const TweenCore* tween, const char* what) const;
  // The time a tween takes in a sequence: its delay and all its loops.
  static int64_t Span(const TweenCore& tween);

  // Nests a tween at a time (its own delay shifts it further).
  void Insert(int64_t at, std::shared_ptr<TweenCore> tween);
  void InsertCallback(int64_t at, std::function<void()> callback);
  // Moves everything later, making room at the start.
  void Shift(int64_t by);
  void Extend(int64_t by) { duration = AddTimes(duration, by); }
  int64_t LastInsert() const { return lastInsert_; }

  void Kill(bool withCallbacks) override;

 protected:
  void Startup() override;
  void Render(Point from, Point to, Mode mode, bool backward) override;
  void RenderEnd(Point from) override;

 private:
  struct Item {
    int64_t start, end;
    std::shared_ptr<TweenCore> tween;  // null for a callback
    std::function<void()> callback;
  };

  void Forward(Point from, Point to, Mode mode);
  void Backward(Point from, Point to, Mode mode);
  // One pass between two positions of a loop; includeFrom also fires callbacks at `from`.
  void Pass(int64_t loop, int64_t from, int64_t to, bool includeFrom, Mode mode);
  // The time of the items at a position of a loop (after yoyo reversal and the ease).
  int64_t Local(int64_t position, bool reversed) const;
  void Drive(int64_t from, int64_t to, bool includeFrom, Mode mode);

  std::vector<Item> items_;
  int64_t lastInsert_ = 0;
  // At the start of a pass whose callbacks at its first instant have not fired yet.
  bool freshPass_ = true;
};

}  // namespace engine::detail
