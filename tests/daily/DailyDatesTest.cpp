/*
 * Checks the date arithmetic under the daily calendar and the strings made from dates, which serve
 * as titles, level ids and store keys. The functions called are static and take their dates as
 * arguments, so no scene, clock or store has to be set up.
 */
#include <gtest/gtest.h>

#include "game/daily/DailyDates.h"
#include "game/daily/DailyPage.h"

using game::DailyDates;
using game::DailyPage;

namespace {

// startWeek is the weekday of day 1 with Sunday as 0, which is also the number of blank cells
// before it.
struct MonthShape {
  int year, month, days, startWeek, rows;
};

// Weeks run Sunday to Saturday with day 1 in the first row.
TEST(DailyDatesTest, MonthsFillTheRowsTheirFirstWeekdayAndLengthAskFor) {
  for (MonthShape m : {MonthShape{2022, 7, 31, 5, 6},   // 31 days from a Friday
                       MonthShape{2022, 10, 31, 6, 6},  // 31 days from a Saturday
                       MonthShape{2026, 2, 28, 0, 4},   // a common February from a Sunday
                       MonthShape{2024, 2, 29, 4, 5},   // a leap February
                       MonthShape{2026, 3, 31, 0, 5}, MonthShape{2025, 4, 30, 2, 5}}) {
    SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month));
    EXPECT_EQ(DailyDates::DaysInMonth(m.year, m.month), m.days);
    EXPECT_EQ(DailyDates::Weekday({m.year, m.month, 1}), m.startWeek);
    // -1 is no valid position, so a value that calcuPosition failed to write would show.
    int row = -1, colum = -1;
    DailyPage::calcuPosition({m.year, m.month, 1}, m.startWeek, row, colum);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(colum, m.startWeek);
    DailyPage::calcuPosition({m.year, m.month, m.days}, m.startWeek, row, colum);
    // Rows count from zero. July 2022 ends at index 5 + 31 - 1 = 35, which is row 5, column 0, so
    // it needs six rows.
    EXPECT_EQ(row + 1, m.rows);
    EXPECT_EQ(colum, (m.startWeek + m.days - 1) % 7);
  }
}

TEST(DailyDatesTest, DaysAndMonthsStepAcrossYearsAndLeapDays) {
  EXPECT_EQ(engine::Clock::DaysBetween({2024, 2, 28}, {2024, 3, 1}), 2);
  EXPECT_EQ(engine::Clock::DaysBetween({2023, 2, 28}, {2023, 3, 1}), 1);
  EXPECT_EQ(engine::Clock::DaysBetween({2026, 1, 1}, {2025, 12, 31}), -1);
  EXPECT_EQ(DailyDates::AddMonths(2022, 1, -1), (engine::LocalDate{2021, 12, 1}));
  EXPECT_EQ(DailyDates::AddMonths(2025, 12, 1), (engine::LocalDate{2026, 1, 1}));
  // The result is the first of the month. Going back 14 months takes 12 to March 2025 and 2 more
  // to January.
  EXPECT_EQ(DailyDates::AddMonths(2026, 3, -14), (engine::LocalDate{2025, 1, 1}));
}

TEST(DailyDatesTest, TitlesKeysAndIdsAreSpanishAndZeroPadded) {
  struct Case {
    int year, month;
    const char* title;
  };
  for (Case c : {Case{2023, 3, "marzo 2023"}, Case{2022, 2, "febrero 2022"}, Case{2026, 9, "septiembre 2026"},
                 Case{2025, 12, "diciembre 2025"}, Case{2024, 1, "enero 2024"}})
    EXPECT_EQ(DailyDates::MonthTitle(c.year, c.month), c.title);
  EXPECT_EQ(DailyDates::MonthName(13), "");
  EXPECT_EQ(DailyDates::DateKey({2023, 3, 7}), "20230307");
  EXPECT_EQ(DailyPage::LevelId({2023, 3, 7}, 2), "20230307-2");
  // The last number is the gift, not the day. The 7th is left out, so every day of a month shares
  // one key per gift.
  EXPECT_EQ(DailyPage::giftKey(2, {2023, 3, 7}), "gift_claimed_2023-03-2");
}

}  // namespace
