#pragma once

#include <cstdint>
#include <string>

namespace game::VESK {

// Clock readings stored by the game (Unix time stamps in seconds), the local date key used in
// preference keys, and countdown texts. Every reading comes from the engine's clock.
class TimeUtils {
 public:
  enum class TIME_FORMAT_TYPE : int32_t { HHMMSS = 0, MMSS = 1, HHMM = 2 };

  static std::string SecondTimeFormatToString(int64_t time, TIME_FORMAT_TYPE formatype);
  static std::string GetHHMMSSTimeFormat(int64_t time);
  static std::string GetMMSSTimeFormat(int64_t time);
  static std::string GetHHMMTimeFormat(int64_t time);

  static int64_t GetTimeStampSecond();
  // Unix seconds, rounded to the nearest second (an exact half to the even one).
  static int64_t UTCCurrent();
  static int64_t GetUTCCurrentMilliSecondsTimeStamp();
  static int64_t GetLocalSecondTime();
  static int64_t GetLocalMillisecondTime();
  // Unix seconds of the most recent local midnight.
  static int64_t GetLocalCurrentDateSeconds();
  // Today's local date as "yyyyMMdd".
  static std::string GetDateStrToday();
};

}  // namespace game::VESK
