/*
 * Turns the engine clock's microseconds into seconds, milliseconds and local dates, and formats
 * durations as padded text. The readings round differently, so two of them should not be mixed
 * where one second matters. Nothing is kept between calls.
 */
#include "game/services/TimeUtils.h"

#include <cstdio>

#include "engine/scene/Runtime.h"

namespace game::VESK {
namespace {

constexpr int64_t kMicros = engine::Clock::kMicros;

// Decimal without leading zeros, with one "0" in front when pad holds.
std::string Number(int64_t value, bool pad) { return (pad ? "0" : "") + std::to_string(value); }

// C++ division cuts towards zero; this rounds down, so times before 1970 fall in the right second
// or day: -1 by 86400 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

const engine::Clock& Clock() { return engine::Runtime::Get().clock; }

}  // namespace

std::string TimeUtils::SecondTimeFormatToString(int64_t time, TIME_FORMAT_TYPE formatype) {
  if (time > 0) {
    switch (formatype) {
      case TIME_FORMAT_TYPE::HHMM: return GetHHMMTimeFormat(time);
      case TIME_FORMAT_TYPE::MMSS: return GetMMSSTimeFormat(time);
      default: return GetHHMMSSTimeFormat(time);
    }
  }
  return formatype == TIME_FORMAT_TYPE::HHMMSS ? "00:00:00" : "00:00";
}

std::string TimeUtils::GetHHMMSSTimeFormat(int64_t time) {
  if (time <= 0) return "00:00:00";
  int64_t rest = time % 3600;
  return Number(time / 3600, time < 36000) + ":" + Number(rest / 60, rest < 600) + ":" +
         Number(rest % 60, rest % 60 < 10);
}

// Minutes are not carried into hours: 3661 gives "61:01".
std::string TimeUtils::GetMMSSTimeFormat(int64_t time) {
  return Number(time / 60, time < 600) + ":" + Number(time % 60, time % 60 < 10);
}

std::string TimeUtils::GetHHMMTimeFormat(int64_t time) {
  int64_t rest = time % 3600;
  // A started minute counts as a whole one: 61 seconds show as "00:02".
  int64_t minutes = rest / 60 + (rest % 60 > 0 ? 1 : 0);
  return Number(time / 3600, time < 36000) + ":" + Number(minutes, minutes <= 9);
}

int64_t TimeUtils::GetTimeStampSecond() { return UTCCurrent(); }

int64_t TimeUtils::UTCCurrent() {
  int64_t micros = Clock().UtcNowMicros();
  int64_t seconds = FloorDiv(micros, kMicros);
  int64_t rest = micros - seconds * kMicros;
  if (rest > kMicros / 2 || (rest == kMicros / 2 && seconds % 2 != 0)) ++seconds;
  return seconds;
}

int64_t TimeUtils::GetUTCCurrentMilliSecondsTimeStamp() { return Clock().UtcNowMicros() / 1000; }

// Drops the fraction: at 2.7 s this gives 2 where UTCCurrent gives 3.
int64_t TimeUtils::GetLocalSecondTime() { return Clock().UtcNowMicros() / kMicros; }

int64_t TimeUtils::GetLocalMillisecondTime() { return Clock().UtcNowMicros() / 1000; }

int64_t TimeUtils::GetLocalCurrentDateSeconds() {
  int64_t offset = Clock().LocalOffsetSeconds();
  // The day is cut in local time, then the offset is taken off again: 100000 with offset 7200 is
  // 107200 locally, cut to 86400, giving 79200.
  int64_t local = FloorDiv(Clock().UtcNowMicros(), kMicros) + offset;
  return FloorDiv(local, 86400) * 86400 - offset;
}

std::string TimeUtils::GetDateStrToday() {
  engine::LocalDate d = Clock().LocalToday();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace game::VESK
