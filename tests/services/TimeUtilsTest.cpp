/*
 * Checks the countdown texts against a table, then the clock readings against an engine clock set
 * by hand, so the results do not depend on the machine's time or zone.
 */
#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "game/services/TimeUtils.h"

using game::VESK::TimeUtils;
using Format = TimeUtils::TIME_FORMAT_TYPE;

TEST(TimeUtils, CountdownTexts) {
  // Negative times count as zero and an unknown format falls back to HHMMSS. HHMM rounds up to
  // whole minutes without carrying into the hour, so 59 s gives 00:01 and 3599 s gives 00:60.
  struct Case {
    int64_t seconds;
    Format format;
    const char* text;
  } cases[] = {
      {0, Format::HHMMSS, "00:00:00"},
      {-5, Format::MMSS, "00:00"},
      {-5, Format::HHMM, "00:00"},
      {3725, Format::HHMMSS, "01:02:05"},
      {360000, Format::HHMMSS, "100:00:00"},
      {35999, Format::HHMMSS, "09:59:59"},
      {36000, Format::HHMMSS, "10:00:00"},
      {599, Format::HHMMSS, "00:09:59"},
      {9, Format::MMSS, "00:09"},
      {600, Format::MMSS, "10:00"},
      {3600, Format::MMSS, "60:00"},
      {59, Format::HHMM, "00:01"},
      {3599, Format::HHMM, "00:60"},
      {7, static_cast<Format>(9), "00:00:07"},
  };
  for (auto& c : cases)
    EXPECT_EQ(TimeUtils::SecondTimeFormatToString(c.seconds, c.format), c.text) << c.seconds << " s";
}

TEST(TimeUtils, ReadingsComeFromTheEngineClock) {
  engine::Runtime rt;
  // 2026-12-23 23:30:00.5 UTC, an even second plus one half.
  const int64_t utc = 1798068600;
  rt.clock.SetUtcNowMicros(utc * 1'000'000 + 500'000);
  rt.clock.SetLocalOffsetSeconds(3600);
  EXPECT_EQ(TimeUtils::UTCCurrent(), utc) << "half to even";
  rt.clock.AdvanceWall(1'000'000);
  // The clock now stands at utc + 1.5, and the even neighbour is utc + 2. The milliseconds below
  // are not rounded.
  EXPECT_EQ(TimeUtils::UTCCurrent(), utc + 2) << "half to even";
  EXPECT_EQ(TimeUtils::GetTimeStampSecond(), utc + 2);
  EXPECT_EQ(TimeUtils::GetUTCCurrentMilliSecondsTimeStamp(), (utc + 1) * 1000 + 500);
  EXPECT_EQ(TimeUtils::GetDateStrToday(), "20261224") << "local time is already past midnight";
  // Local time is just past 00:30, so midnight lies 1800 s before utc.
  EXPECT_EQ(TimeUtils::GetLocalCurrentDateSeconds(), utc - 1800) << "local midnight is 23:00 UTC";
}
