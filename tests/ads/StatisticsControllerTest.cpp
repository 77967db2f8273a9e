/*
 * Sends repeated events through the facade and checks which milestones follow, on which backend,
 * and what stays in the preference store. Repeat drains the main recorder after each call, which
 * ties a milestone to the call number that caused it; events left from a launch have to be drained
 * beforehand, or they would be taken for the first call's. The store outlives Launch, so a test
 * can seed a record or count, launch again and see what is carried over.
 */
#include <cmath>

#include "StatisticsFixture.h"
#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;

namespace {

using Milestones = std::map<int, std::vector<std::string>>;

class StatisticsControllerTest : public StatisticsFixture {
 protected:
  // Logs the event `times` times; the milestones each call added, by call number (from 1).
  Milestones Repeat(int times, const std::string& eventId, const AnalyticsParams& params) {
    Milestones added;
    for (int i = 1; i <= times; ++i) {
      Facade().LogEventWithParam(eventId, params);
      auto names = Names(main);
      EXPECT_EQ(names.at(0), eventId) << "every call is forwarded first";
      // Calls without a milestone get no entry, so an expected map lists just the calls that hit
      // one and also proves the others silent.
      if (names.size() > 1) added[i] = {names.begin() + 1, names.end()};
    }
    return added;
  }
  static AnalyticsParams Show(const std::string& adType, const std::string& eventType = "show") {
    return {{"netstate", std::string("wifi")}, {"event_type", eventType}, {"ad_type", adType}, {"ready", true}};
  }
};

}  // namespace

TEST_F(StatisticsControllerTest, LevelsStartedTodayReachTheirMilestonesOnBothBackends) {
  Launch();
  // Drops what the launch itself sent, so that the count below covers only the repeated calls.
  Names(appEvents);
  Milestones expected = {{3, {"oneday_3level"}},   {6, {"oneday_6level"}},   {8, {"oneday_8level"}},
                         {10, {"oneday_10level"}}, {15, {"oneday_15level"}}, {20, {"oneday_20level"}}};
  // Five calls beyond the last milestone show that nothing follows after 20.
  EXPECT_EQ(Repeat(25, GameConstant::GameStart, {{"levelid", std::string("4")}}), expected);
  auto second = appEvents->TakeEvents();
  ASSERT_EQ(second.size(), 6u) << "the app-events backend gets the milestones only";
  EXPECT_EQ(second[0], (RecordingAnalytics::Event{"oneday_3level", {}}));
}

TEST_F(StatisticsControllerTest, TheDayRecordSurvivesALaunchAndRestartsAtLocalMidnight) {
  Launch();
  Repeat(2, GameConstant::GameStart, {});
  Launch(3600);  // the same local day
  // Two starts before the launch and one after it make 3, so the first call here hits the
  // milestone.
  EXPECT_EQ(Repeat(1, GameConstant::GameStart, {}), (Milestones{{1, {"oneday_3level"}}}));

  // 22:59:59 UTC is 23:59:59 local; one second later the local date changes.
  runtime->clock.SetUtcNowMicros((kStart + 11 * 3600 - 1) * Clock::kMicros);
  EXPECT_EQ(Repeat(2, GameConstant::GameStart, {}), Milestones{}) << "still the same day: 4, 5";
  // This second crosses local midnight, which is 23:00 UTC here.
  runtime->clock.AdvanceWall(Clock::kMicros);
  EXPECT_EQ(Repeat(3, GameConstant::GameStart, {}), (Milestones{{3, {"oneday_3level"}}}));
  auto record = nlohmann::json::parse(Prefs::Store().GetString(GameConstant::UacDayRecord));
  EXPECT_EQ(record["date"], "2024-03-11");
  // Without the restart the count would be 3 + 2 + 3 = 8.
  EXPECT_EQ(record["level"], 3);
}

TEST_F(StatisticsControllerTest, ADamagedDayRecordIsLoggedAndTodayStartsAtZero) {
  // The text lacks its closing brace, so it cannot be parsed as JSON.
  Prefs::Store().SetString(GameConstant::UacDayRecord, "{\"date\": 5");
  LogCapture log;
  Launch();
  EXPECT_TRUE(log.Has("day record"));
  EXPECT_EQ(Repeat(3, GameConstant::GameStart, {}), (Milestones{{3, {"oneday_3level"}}}));
}

TEST_F(StatisticsControllerTest, ADayRecordWithCountsNoDayReachesStartsAtZero) {
  // In turn: far too large, negative, one above the largest 32-bit signed integer, and a string
  // instead of a number.
  for (const char* count : {"1e300", "-1", "2147483648", "\"3\""}) {
    SCOPED_TRACE(count);
    Prefs::Store().SetString(GameConstant::UacDayRecord, std::string(R"({"date":"2024-03-11","level":)") + count + "}");
    LogCapture log;
    Launch();
    Names(main);  // the launch's own milestones
    EXPECT_TRUE(log.Has("day record"));
    EXPECT_EQ(Repeat(3, GameConstant::GameStart, {}), (Milestones{{3, {"oneday_3level"}}}));
  }
  // The largest count a day can hold stays there.
  Prefs::Store().SetString(GameConstant::UacDayRecord, R"({"date":"2024-03-10","level":2147483647})");
  Launch();
  Names(main);
  // Adding one to 2147483647 would overflow a 32-bit signed integer, so the call must leave the
  // count as it is. It lies beyond the last milestone, so none is reported.
  EXPECT_EQ(Repeat(1, GameConstant::GameStart, {}), Milestones{});
  EXPECT_EQ(nlohmann::json::parse(Prefs::Store().GetString(GameConstant::UacDayRecord))["level"], 2147483647);
}

TEST_F(StatisticsControllerTest, AdShowsCountPerLaunchPerDayAndOverTheInstallsLife) {
  struct Case {
    std::string adType;
    const char* lifetimeKey;
    int lifetimeBefore;
    Milestones expected;
  };
  // Three counters run side by side: "inter10" counts within the launch, the names ending in "_lt"
  // over the install's life, and "oneday_" within the day. With 7 interstitials stored beforehand,
  // call 3 makes the lifetime count 10 and call 13 makes it 20, while the launch count reaches 10
  // at call 10. Rewards start from 0, so their launch and lifetime milestones fall on the same
  // calls. The order inside a list matters too: launch, lifetime, day.
  const Case cases[] = {
      {"inter",
       GameConstant::LifeTimeInterCnt,
       7,
       {{2, {"oneday_2inter"}},
        {3, {"inter10_lt"}},
        {5, {"oneday_5inter"}},
        {7, {"oneday_7inter"}},
        {10, {"inter10", "oneday_10inter"}},
        {13, {"inter10_lt"}},
        {15, {"oneday_15inter"}},
        {20, {"inter10", "oneday_20inter"}}}},
      {"reward",
       GameConstant::LifeTimeRewardCnt,
       0,
       {{3, {"oneday_3reward"}},
        {5, {"reward5", "reward5_lt", "oneday_5reward"}},
        {8, {"oneday_8reward"}},
        {10, {"reward5", "reward5_lt", "oneday_10reward"}},
        {15, {"reward5", "reward5_lt"}},
        {20, {"reward5", "reward5_lt"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adType);
    Prefs::Install(nullptr);
    Prefs::Store().SetInt(c.lifetimeKey, c.lifetimeBefore);
    Launch();
    // 22 calls go past the last daily milestone at 20, and bring the interstitial's lifetime count
    // to 29, one short of a third "inter10_lt".
    EXPECT_EQ(Repeat(22, "vesk_ad_event", Show(c.adType)), c.expected);
    EXPECT_EQ(Prefs::Store().GetInt(c.lifetimeKey), c.lifetimeBefore + 22);
  }
}

TEST_F(StatisticsControllerTest, OnlyShowsOfInterstitialsAndRewardedVideosCount) {
  Launch();
  // Ten calls would pass several milestones if they counted. The three runs fail for different
  // reasons: another event type, another ad type, and an event type that holds a number instead of
  // text.
  EXPECT_EQ(Repeat(10, "vesk_ad_event", Show("inter", "is_ready")), Milestones{});
  EXPECT_EQ(Repeat(10, "vesk_ad_event", Show("native")), Milestones{});
  EXPECT_EQ(Repeat(10, "vesk_ad_event", {{"event_type", int64_t{1}}, {"ad_type", std::string("inter")}}), Milestones{});
  // The key is absent altogether, so the ignored events did not even write a zero.
  EXPECT_FALSE(Prefs::Store().HasKey(GameConstant::LifeTimeInterCnt));
}

TEST_F(StatisticsControllerTest, ALevelWonWithAStageIsAchievedOnTheAppEventsBackend) {
  Launch();
  Names(appEvents);
  // Only this call has both a success and a stage number. The others have a failure, no stage, and
  // a stage with a default-constructed value.
  Facade().LogEventWithParam(GameConstant::GameFinish, {{"result", std::string("success")}, {"stage", int64_t{42}}});
  Facade().LogEventWithParam(GameConstant::GameFinish, {{"result", std::string("fail")}, {"stage", int64_t{43}}});
  Facade().LogEventWithParam(GameConstant::GameFinish, {{"result", std::string("success")}});
  Facade().LogEventWithParam(GameConstant::GameFinish, {{"result", std::string("success")}, {"stage", {}}});
  EXPECT_EQ(appEvents->TakeEvents(),
            (std::vector<RecordingAnalytics::Event>{{"fb_mobile_level_achieved", {{"fb_level", int64_t{42}}}}}));
  // The main backend still gets all four calls, as forwarding does not depend on the result.
  EXPECT_EQ(main->Events().size(), 4u);
}

TEST_F(StatisticsControllerTest, AdRevenueAddsUpUntilItPassesTheThreshold) {
  Launch();
  auto& store = Prefs::Store();
  Facade().LogAdRevenue(0.005, "USD", "inter", "house", "cpm");
  Facade().LogAdRevenue(0.01, "USD", "reward", "house", "cpm");
  EXPECT_FLOAT_EQ(store.GetFloat(GameConstant::AdRevenueCache), 0.015f);
  // Each entry is a bar, the amount, a comma and one letter for the ad type, appended in call
  // order.
  EXPECT_EQ(store.GetString(GameConstant::AdRevenueDetailCache), "|0.005,i|0.01,r");
  EXPECT_TRUE(main->Events().empty());

  // 0.015 + 0.01 = 0.025 passes the threshold, so one event carries the whole sum and both caches
  // are emptied.
  Facade().LogAdRevenue(0.01, "USD", "banner", "house", "cpm");
  auto events = main->TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "vesk_ad_revenue");
  // Compared with a tolerance because the running total is kept as a float.
  EXPECT_NEAR(std::get<double>(events[0].params.at(0).second), 0.025, 1e-6);
  EXPECT_EQ(events[0].params.at(0).first, "value");
  EXPECT_EQ(events[0].params.at(1), (std::pair<std::string, AnalyticsValue>{"currency", std::string("USD")}));
  // The fallbacks -1 and "x" would come back if the keys were gone, so this shows that zero and
  // empty text are stored.
  EXPECT_EQ(store.GetFloat(GameConstant::AdRevenueCache, -1), 0.0f);
  EXPECT_EQ(store.GetString(GameConstant::AdRevenueDetailCache, "x"), "");

  // Exactly the threshold is not past it; the currency defaults when none is given.
  Facade().LogAdRevenue(0.01, "", "native", "house", "cpm");
  Facade().LogAdRevenue(0.01, "", "mrec", "house", "cpm");
  EXPECT_EQ(store.GetString(GameConstant::AdRevenueDetailCache), "|0.01,n|0.01,o");
  EXPECT_TRUE(main->Events().empty());
  // 0.01 + 0.01 only equals the threshold of 0.02; another 0.001 makes 0.021 and sends the event.
  Facade().LogAdRevenue(0.001, "", "inter", "house", "cpm");
  ASSERT_EQ(main->Events().size(), 1u);
  EXPECT_EQ(main->Events()[0].params.at(1).second, AnalyticsValue(std::string("unknown")));
}

TEST_F(StatisticsControllerTest, ImpossibleAdRevenueIsLoggedAndLeavesTheTotalAlone) {
  Launch();
  Facade().LogAdRevenue(0.01, "USD", "inter", "house", "cpm");
  LogCapture log;
  // A NaN added to the stored total would turn every later sum into NaN, and an infinity would
  // pass the threshold at once.
  for (double bad : {-0.5, std::nan(""), double(INFINITY)}) Facade().LogAdRevenue(bad, "USD", "inter", "house", "cpm");
  EXPECT_TRUE(log.Has("ignored an ad revenue"));
  EXPECT_FLOAT_EQ(Prefs::Store().GetFloat(GameConstant::AdRevenueCache), 0.01f);
  // The valid entry from before is still the only one, so the detail text is left alone along with
  // the total.
  EXPECT_EQ(Prefs::Store().GetString(GameConstant::AdRevenueDetailCache), "|0.01,i");
  EXPECT_TRUE(main->Events().empty());
}

TEST_F(StatisticsControllerTest, NetstateCarriesTheDelayStateAndMediationVersion) {
  Launch();
  Facade().LogAdNetstate("wifi", 0.75);
  auto events = main->TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ad_netstate");
  ASSERT_EQ(events[0].params.size(), 3u);
  EXPECT_EQ(events[0].params[0], (std::pair<std::string, AnalyticsValue>{"value", 0.75}));
  EXPECT_EQ(events[0].params[1], (std::pair<std::string, AnalyticsValue>{"ad_state", std::string("wifi")}));
  EXPECT_EQ(events[0].params[2].first, "version");
  // Only the type is checked, so the test does not depend on a particular version text.
  EXPECT_TRUE(std::holds_alternative<std::string>(events[0].params[2].second));
}
