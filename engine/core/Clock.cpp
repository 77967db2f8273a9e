/*
 * Keeps game, real and wall time as whole microseconds and turns wall time into calendar dates. A
 * live clock asks the system for the time, and for the offset unless one was fixed; a virtual one
 * answers from stored values.
 */
#include "engine/core/Clock.h"

#include <ctime>

namespace engine {

void Clock::AdvanceFrame(int64_t deltaMicros) {
  deltaMicros_ = deltaMicros;
  gameMicros_ += deltaMicros;
  realMicros_ += deltaMicros;
  if (!live_) wallMicros_ += deltaMicros;
  ++frameCount_;
}

int64_t Clock::UtcNowMicros() const {
  if (!live_) return wallMicros_;
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::LocalOffsetSeconds() const {
  if (offsetFixed_ || !live_) return offsetSeconds_;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

LocalDate Clock::DateOf(int64_t unixSeconds) {
  using namespace std::chrono;
  // Rounding down, not toward zero, puts -1 s on 1969-12-31 rather than 1970-01-01.
  auto days = floor<std::chrono::days>(sys_seconds{seconds{unixSeconds}});
  year_month_day ymd{days};
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

int64_t Clock::DaysBetween(const LocalDate& from, const LocalDate& to) {
  using namespace std::chrono;
  auto serial = [](const LocalDate& d) {
    return sys_days{year{d.year} / month{unsigned(d.month)} / std::chrono::day{unsigned(d.day)}};
  };
  return (serial(to) - serial(from)).count();
}

LocalDate Clock::LocalToday() const {
  int64_t utcSeconds = UtcNowMicros() / kMicros;
  // Division truncates toward zero, so a part second before 1970 needs one less: -1,500,000 gives
  // -1, then -2.
  if (UtcNowMicros() < 0 && UtcNowMicros() % kMicros) --utcSeconds;
  return DateOf(utcSeconds + LocalOffsetSeconds());
}

}  // namespace engine
