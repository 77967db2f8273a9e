/*
 * Starts the game over and over on one preference store and checks which start-up events the
 * analytics facade sends. Each launch replaces the runtime and both recorders, so a list of names
 * holds what that launch alone sent, while the launch count, the first-launch time and the sent
 * flags carry over in the store. Launch offsets are seconds from the fixture's fixed start, which
 * makes every date exact.
 */
#include "StatisticsFixture.h"
#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"

using namespace engine;
using namespace game;

namespace {

constexpr int64_t kDay = 24 * 3600;

class StatisticsStartupTest : public StatisticsFixture {
 protected:
  // Reading a recorder empties it, so the main sink's names are kept in a variable to be both
  // compared and returned.
  std::vector<std::string> LaunchEvents(int64_t secondsAfterStart) {
    Launch(secondsAfterStart);
    auto names = Names(main);
    EXPECT_EQ(Names(appEvents), names) << "start-up milestones go to both backends";
    return names;
  }
};

}  // namespace

TEST_F(StatisticsStartupTest, TheThirdAndTenthLaunchesAreMilestones) {
  std::map<int, std::vector<std::string>> seen;
  for (int launch = 1; launch <= 12; ++launch) {
    auto names = LaunchEvents(0);
    if (!names.empty()) seen[launch] = names;
  }
  // Silent launches add no map entry, so this equality also proves that the other ten sent
  // nothing. All twelve run at the same instant, which keeps retention events out.
  EXPECT_EQ(seen, (std::map<int, std::vector<std::string>>{{3, {"open_time_three"}}, {10, {"open_time_ten"}}}));
  EXPECT_EQ(Prefs::Store().GetInt(GameConstant::UacOpenTimes), 12);
}

TEST_F(StatisticsStartupTest, ALaunchCountAtTheLargestIntStaysThere) {
  // One more launch would overflow an int; the stored count stays at its maximum instead of
  // wrapping to a negative number.
  Prefs::Store().SetInt(GameConstant::UacOpenTimes, std::numeric_limits<int>::max());
  EXPECT_EQ(LaunchEvents(0), std::vector<std::string>{});
  EXPECT_EQ(Prefs::Store().GetInt(GameConstant::UacOpenTimes), std::numeric_limits<int>::max());
}

TEST_F(StatisticsStartupTest, TheFirstLaunchIsRememberedOnce) {
  LaunchEvents(0);
  EXPECT_EQ(Prefs::Store().GetInt(GameConstant::UacFirstOpenTime), kStart);
  LaunchEvents(5 * kDay);
  EXPECT_EQ(Prefs::Store().GetInt(GameConstant::UacFirstOpenTime), kStart);
}

TEST_F(StatisticsStartupTest, RetentionDependsOnCalendarDaysSinceTheFirstLaunch) {
  struct Case {
    // Seconds after the first launch. Local dates count, not 24-hour spans: 13:00 plus 11 h is
    // already day 1, and 6 days plus 10 h is 23:00 on day 6, the last day that still sends the
    // week event.
    int64_t later;
    std::vector<std::string> expected;
  };
  // The first launch is at 13:00 local time.
  const Case cases[] = {
      {10 * 3600 + 59 * 60, {}},                                 // 23:59 the same day
      {11 * 3600, {"retention_day1", "retention_week"}},         // midnight: the next calendar day
      {kDay + 10 * 3600, {"retention_day1", "retention_week"}},  // late the next day
      {2 * kDay, {"retention_week"}},
      {6 * kDay + 10 * 3600, {"retention_week"}},
      {7 * kDay, {}},
      {-kDay, {}},  // a clock set back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.later);
    // A fresh store per case, or the first-launch time and sent flags of the case before would
    // decide the result.
    Prefs::Install(nullptr);
    Prefs::Store().SetInt(GameConstant::UacOpenTimes, 20);  // past the launch-count milestones
    LaunchEvents(0);
    EXPECT_EQ(LaunchEvents(c.later), c.expected);
    // Thirty seconds more keeps the 23:59 case on the same date.
    EXPECT_EQ(LaunchEvents(c.later + 30), std::vector<std::string>{}) << "each is sent once";
  }
}

TEST_F(StatisticsStartupTest, TheDayOneAndWeekFlagsAreIndependent) {
  LaunchEvents(0);
  EXPECT_EQ(LaunchEvents(3 * kDay), std::vector<std::string>{"retention_week"});
  EXPECT_EQ(Prefs::Store().GetInt(GameConstant::UacRetentionWeekLogged), 1);
  // Day 1 was skipped, so its flag was never written at all, not even as 0.
  EXPECT_FALSE(Prefs::Store().HasKey(GameConstant::UacRetentionDay1Logged));
}
