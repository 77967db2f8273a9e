/*
 * Does the calendar sums with std::chrono and writes dates as keys and Spanish titles. The
 * functions keep no state and, except for MonthName, expect a real month or date, which they do
 * not check.
 */
#include "game/daily/DailyDates.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace game {
namespace {

using namespace std::chrono;

sys_days DaysOf(const engine::LocalDate& date) {
  return sys_days{year{date.year} / month{unsigned(date.month)} / day{unsigned(date.day)}};
}

constexpr std::array<const char*, 12> kMonthNames = {"enero",      "febrero", "marzo",     "abril",
                                                     "mayo",       "junio",   "julio",     "agosto",
                                                     "septiembre", "octubre", "noviembre", "diciembre"};

}  // namespace

int DailyDates::DaysInMonth(int y, int m) {
  // The calendar's own last day covers leap years: February 2024 gives 29, February 2023 gives 28.
  year_month_day_last last{year{y} / month{unsigned(m)} / std::chrono::last};
  return int(unsigned(last.day()));
}

int DailyDates::Weekday(const engine::LocalDate& date) { return int(weekday{DaysOf(date)}.c_encoding()); }

engine::LocalDate DailyDates::AddMonths(int y, int m, int months) {
  // Without a day in the sum, no step can land on a missing date, and the year carries: December
  // 2023 plus 1 is January 2024.
  year_month first = year{y} / month{unsigned(m)};
  first += std::chrono::months{months};
  return {int(first.year()), int(unsigned(first.month())), 1};
}

std::string DailyDates::DateKey(const engine::LocalDate& date) {
  // Zero padding keeps the fields in place: 5 March 2023 gives "20230305".
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

std::string DailyDates::MonthName(int m) { return m >= 1 && m <= 12 ? kMonthNames[size_t(m - 1)] : ""; }

std::string DailyDates::MonthTitle(int y, int m) { return MonthName(m) + " " + std::to_string(y); }

}  // namespace game
