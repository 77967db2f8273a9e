#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Clock.h"

namespace game {

// Calendar arithmetic of the daily challenge on local dates: weeks run Sunday to Saturday and
// month names are Spanish (written here: the platform has no culture data).
class DailyDates {
 public:
  DailyDates() = delete;

  static int DaysInMonth(int year, int month);
  // Sunday 0 ... Saturday 6.
  static int Weekday(const engine::LocalDate& date);
  // The first day of the month `months` away from (year, month).
  static engine::LocalDate AddMonths(int year, int month, int months);
  // yyyyMMdd, the day part of the daily level ids.
  static std::string DateKey(const engine::LocalDate& date);
  // The month's name in lower case, "enero" ... "diciembre"; empty outside 1 to 12.
  static std::string MonthName(int month);
  // "marzo 2023".
  static std::string MonthTitle(int year, int month);
};

}  // namespace game
