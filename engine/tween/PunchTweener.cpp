/*
 * Plays a punch as a row of swings laid out once in the constructor: one list holds where each
 * swing ends in time, the other where it goes, both indexed by swing. Startup reads the value to
 * swing around, and Apply finds the swing that holds the progress and eases within it.
 */
#include "engine/tween/PunchTweener.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {

constexpr int kMostSwings = 1000;

Vec3 ClampLength(Vec3 v, float longest) {
  float length = v.Length();
  return length > longest && length > 0 ? v * (longest / length) : v;
}

}  // namespace

PunchTweener::PunchTweener(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float seconds,
                           int vibrato, float elasticity)
    : get_(std::move(get)), set_(std::move(set)) {
  duration = ToMicros(seconds, "punch duration");
  elasticity = elasticity > 1 ? 1 : (elasticity > 0 ? elasticity : 0);  // NaN too
  float swings = float(vibrato) * ToSeconds(duration);
  if (swings > kMostSwings) Log::Warning(Log::Cat("tween: a punch of ", swings, " swings is cut to ", kMostSwings));
  // At least two swings, one out and one home, even for a zero duration or a negative vibrato.
  int count = std::clamp(int(std::min(swings, float(kMostSwings))), 2, kMostSwings);

  // Swing i lasts in proportion to i + 1, so the swings slow down as they shrink.
  float strength = punch.Length(), decay = strength / count;
  for (int i = 0; i < count - 1; ++i) {
    // With 4 swings the ends are 2/20, 6/20, 12/20 and then 1.
    ends_.push_back(float((i + 1) * (i + 2)) / float(count * (count + 1)));
    offsets_.push_back(i == 0       ? punch
                       : i % 2 == 1 ? -ClampLength(punch, strength * elasticity)
                                    : ClampLength(punch, strength));
    strength -= decay;
  }
  ends_.push_back(1);  // the last swing goes home
  offsets_.push_back({});
}

void PunchTweener::Startup() { start_ = get_(); }

void PunchTweener::Apply(float progress) {
  // A progress right on an end belongs to the swing that ends there, not to the next.
  size_t i = std::lower_bound(ends_.begin(), ends_.end(), progress) - ends_.begin();
  i = std::min(i, ends_.size() - 1);
  float begin = i == 0 ? 0 : ends_[i - 1];
  float local = (progress - begin) / (ends_[i] - begin);
  Vec3 from = i == 0 ? start_ : start_ + offsets_[i - 1];
  set_(Lerp(from, start_ + offsets_[i], Evaluate(ease, local)));
}

}  // namespace engine::detail
