/*
 * Forwards game events to the platform's analytics sink, then reads the event id and parameters to
 * decide what to count. The counts cover three spans: since launch in members, per local day in
 * record_, which is written back as JSON after each change, and for the install's life in the
 * preference store. Ad revenue is also summed in the store, so small amounts carry over from one
 * launch to the next. At startup the backend is opened first, then the launch milestones, the day
 * record and the first-open report follow in that order.
 */
#include "game/ads/StatisticsController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/JsonNumbers.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/Saturating.h"
#include "engine/core/Settings.h"
#include "engine/platform/Services.h"
#include "engine/store/Prefs.h"
#include "game/ads/FirebaseManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/services/NetworkUtils.h"

namespace game {
namespace {

// The local house-ads mediation layer reports this version.
constexpr const char* kMediationVersion = "house-ads 1.0";
// The sum has to exceed this, not just reach it: two impressions of 0.01 stay cached, a third
// makes 0.03 and is sent.
constexpr float kRevenueThreshold = 0.02f;

// A function-local static is built on first use, so the sink exists however early it is asked for.
// The slot never holds null, which lets AppEvents() dereference it unchecked.
std::unique_ptr<engine::AnalyticsSink>& AppEventsSlot() {
  static std::unique_ptr<engine::AnalyticsSink> slot = std::make_unique<engine::RecordingAnalytics>();
  return slot;
}

// The first match wins when a key is repeated. The pointer leads into params and is good only as
// long as params is.
const engine::AnalyticsValue* Param(const engine::AnalyticsParams& params, std::string_view key) {
  auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
  return it == params.end() ? nullptr : &it->second;
}

// A missing key or a value that is not a string counts as no match, so callers need no type check
// of their own.
bool IsText(const engine::AnalyticsParams& params, std::string_view key, std::string_view text) {
  const auto* value = Param(params, key);
  const auto* s = value ? std::get_if<std::string>(value) : nullptr;
  return s && *s == text;
}

bool Contains(std::initializer_list<int> list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// "oneday_{0}level" and its kin, with the count in place of {0}.
std::string OneDay(int count, const char* what) { return "oneday_" + std::to_string(count) + what; }

// Ten characters and the terminator for a four-digit year. The text serves as the day's identity:
// it is stored and compared for equality.
std::string DateText(const engine::LocalDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string AmountText(double amount) { return engine::ShortestText(amount); }

char FormatCode(const std::string& adFormat) {
  if (adFormat == "inter") return 'i';
  if (adFormat == "reward") return 'r';
  if (adFormat == "banner") return 'b';
  if (adFormat == "native") return 'n';
  return 'o';
}

}  // namespace

engine::AnalyticsSink& StatisticsController::AppEvents() { return *AppEventsSlot(); }
void StatisticsController::SetAppEvents(std::unique_ptr<engine::AnalyticsSink> sink) {
  // Replacing the sink destroys the former one, so a reference kept from AppEvents() must not be
  // used after this.
  AppEventsSlot() = sink ? std::move(sink) : std::make_unique<engine::RecordingAnalytics>();
}

void StatisticsController::SingletonAwakened() {
  // Both backends are local and ready as soon as the facade exists.
  FirebaseManager::BackendReady();
  userPropertyHandler_ = ApplicationModel::OnUserProperty.Add(
      [](const std::string& name, const std::string& value) { FirebaseManager::SetUserProperty(name, value); });
  // The milestones may run before the day record is loaded because they touch no day count. An
  // event counted before LoadDayRecord() would save a fresh record over the stored one and lose
  // the day so far.
  RunStartupMilestones();
  LoadDayRecord();
  ReportFirstOpen();
}

void StatisticsController::SingletonDestroyed() {
  // The handler is removed by the id Add() returned; after that, raising OnUserProperty no longer
  // reaches the property queue through this facade.
  ApplicationModel::OnUserProperty.Remove(userPropertyHandler_);
  FirebaseManager::BackendGone();
}

void StatisticsController::NotifyInstanceRepeated() { engine::Node::Destroy(GetNode()); }

void StatisticsController::Log(const std::string& eventId, const engine::AnalyticsParams& attributes) {
  if (auto* stats = Instance()) stats->LogEventWithParam(eventId, attributes);
}

void StatisticsController::LogEventWithParam(const std::string& eventId, const engine::AnalyticsParams& attributes) {
  // Forwarded first, so a milestone comes after the event that caused it.
  engine::Services::Analytics().LogEvent(eventId, attributes);
  if (eventId == GameConstant::GameStart) {
    // Today() may start a new record here, so the first level after midnight counts as 1, not as a
    // continuation of yesterday.
    int count = Today().level = engine::SaturatingAdd(Today().level, 1);
    SaveDayRecord();
    // The count rises by one per start, so a listed number is met once a day: the eighth start
    // sends "oneday_8level".
    if (Contains({3, 6, 8, 10, 15, 20}, count)) SendMilestone(OneDay(count, "level"));
  } else if (eventId == "vesk_ad_event" && IsText(attributes, "event_type", "show")) {
    if (IsText(attributes, "ad_type", "inter")) CountAdShow("inter");
    if (IsText(attributes, "ad_type", "reward")) CountAdShow("reward");
  } else if (eventId == GameConstant::GameFinish && IsText(attributes, "result", "success")) {
    const auto* stage = Param(attributes, "stage");
    // A stage that is absent or holds no value sends no level-achieved event.
    if (stage && !std::holds_alternative<std::monostate>(*stage))
      AppEvents().LogEvent("fb_mobile_level_achieved", {{"fb_level", *stage}});
  }
}

// One show moves three counters (launch, day, lifetime), and each may send its own milestone. The
// tenth interstitial of a launch that is also the day's tenth sends both "inter10" and
// "oneday_10inter".
void StatisticsController::CountAdShow(const std::string& adType) {
  bool inter = adType == "inter";
  int& totalCount = inter ? interTotal_ : rewardTotal_;
  int& todayCount = inter ? Today().inter : Today().reward;
  int total = totalCount = engine::SaturatingAdd(totalCount, 1);
  int today = todayCount = engine::SaturatingAdd(todayCount, 1);
  SaveDayRecord();
  auto& store = engine::Prefs::Store();
  const char* lifetimeKey = inter ? GameConstant::LifeTimeInterCnt : GameConstant::LifeTimeRewardCnt;
  int lifetime = engine::SaturatingAdd(store.GetInt(lifetimeKey, 0), 1);
  store.SetInt(lifetimeKey, lifetime);

  int every = inter ? 10 : 5;
  // These repeat at each multiple: 10, 20, 30 for interstitials, 5, 10, 15 for rewarded videos. A
  // count stuck at the largest int, 2147483647, is a multiple of neither, so saturation does not
  // set off a milestone on each show.
  if (total % every == 0) SendMilestone(inter ? "inter10" : "reward5");
  if (lifetime % every == 0) SendMilestone(inter ? "inter10_lt" : "reward5_lt");
  bool dayMilestone = inter ? Contains({2, 5, 7, 10, 15, 20}, today) : Contains({3, 5, 8, 10}, today);
  if (dayMilestone) SendMilestone(OneDay(today, inter ? "inter" : "reward"));
}

void StatisticsController::SendMilestone(const std::string& name) {
  // Straight to the sinks, not through LogEventWithParam(), so a milestone is not itself examined
  // for counting.
  engine::Services::Analytics().LogEvent(name, {});
  AppEvents().LogEvent(name, {});
}

void StatisticsController::RunStartupMilestones() {
  auto& store = engine::Prefs::Store();
  int opened = store.GetInt(GameConstant::UacOpenTimes, 0);
  store.SetInt(GameConstant::UacOpenTimes, engine::SaturatingAdd(opened, 1));
  // opened is the number of launches before this one, so 2 means the third launch and 9 the tenth.
  if (opened == 2) SendMilestone("open_time_three");
  if (opened == 9) SendMilestone("open_time_ten");

  auto& clock = engine::Runtime::Get().clock;
  int64_t now = clock.UtcNowMicros() / engine::Clock::kMicros;
  int64_t firstOpen = store.GetInt(GameConstant::UacFirstOpenTime, -1);
  // The first launch only notes its time; there is no retention to measure yet.
  if (firstOpen < 0) {
    store.SetInt(GameConstant::UacFirstOpenTime, int(now));
    return;
  }
  // Days are local calendar days, not spans of 24 hours: a first open at 23:50 and a launch at
  // 00:10 give 1.
  int64_t days =
      engine::Clock::DaysBetween(engine::Clock::DateOf(firstOpen + clock.LocalOffsetSeconds()), clock.LocalToday());
  // Day 1 is that one date; a player who first returns on day 2 does not get this milestone. The
  // flag keeps further launches on the same day from repeating it.
  if (days == 1 && store.GetInt(GameConstant::UacRetentionDay1Logged, 0) != 1) {
    SendMilestone("retention_day1");
    store.SetInt(GameConstant::UacRetentionDay1Logged, 1);
  }
  // Sent once, at the first launch on any of days 1 to 6. A return on day 1 therefore sends both
  // milestones.
  if (days >= 1 && days <= 6 && store.GetInt(GameConstant::UacRetentionWeekLogged, 0) != 1) {
    SendMilestone("retention_week");
    store.SetInt(GameConstant::UacRetentionWeekLogged, 1);
  }
}

void StatisticsController::LoadDayRecord() {
  std::string text = engine::Prefs::Store().GetString(GameConstant::UacDayRecord);
  // record_ keeps its empty date, which matches no day, so Today() starts a new record.
  if (text.empty()) return;
  try {
    auto json = nlohmann::json::parse(text);
    // A count no day reaches (below zero, or beyond an int: 1e300) is damage too.
    auto count = [&json](const char* key) {
      // A missing count reads as zero, while a missing date throws and discards the record.
      if (!json.contains(key)) return 0;
      auto number = engine::JsonNumber<int>(json[key]);
      // Thrown as a JSON exception so that the catch below treats it like unparsable text.
      if (!number || *number < 0)
        throw nlohmann::json::out_of_range::create(406, std::string("\"") + key + "\" is out of range", &json);
      return *number;
    };
    record_ = {json.at("date").get<std::string>(), count("level"), count("inter"), count("reward")};
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Warning(engine::Log::Cat("analytics: the day record is damaged, today starts at zero: ", e.what()));
    record_ = {};
  }
}

StatisticsController::DayRecord& StatisticsController::Today() {
  std::string today = DateText(engine::Runtime::Get().clock.LocalToday());
  // Any other date resets the counts, including an earlier one after the clock is set back.
  // Nothing is stored here; callers change a count and then call SaveDayRecord().
  if (record_.date != today) record_ = {today};
  return record_;
}

void StatisticsController::SaveDayRecord() {
  nlohmann::ordered_json json = {
      {"date", record_.date}, {"level", record_.level}, {"inter", record_.inter}, {"reward", record_.reward}};
  engine::Prefs::Store().SetString(GameConstant::UacDayRecord, json.dump());
}

void StatisticsController::LogAdRevenue(double adRevenue, const std::string& currency, const std::string& adFormat,
                                        const std::string& adSource, const std::string& biddingSource) {
  // The sum is persistent, so one NaN would stay in it: every later comparison with the threshold
  // would be false and no revenue would be sent again.
  if (!std::isfinite(adRevenue) || adRevenue < 0) {
    engine::Log::Warning(
        engine::Log::Cat("analytics: ignored an ad revenue of ", adRevenue, " from ", adSource, "/", biddingSource));
    return;
  }
  auto& store = engine::Prefs::Store();
  float total = store.GetFloat(GameConstant::AdRevenueCache, 0) + float(adRevenue);
  // Each impression adds "|amount,code": 0.015 from an interstitial and 0.01 from a rewarded video
  // give "|0.015,i|0.01,r".
  std::string trail =
      store.GetString(GameConstant::AdRevenueDetailCache) + "|" + AmountText(adRevenue) + "," + FormatCode(adFormat);
  if (total > kRevenueThreshold) {
    engine::Services::Analytics().LogEvent(
        "vesk_ad_revenue", {{"value", double(total)}, {"currency", currency.empty() ? "unknown" : currency}});
    total = 0;
    trail.clear();
  }
  // Both are written whether or not the sum was sent, so the trail lists just the impressions that
  // make up the cached sum.
  store.SetFloat(GameConstant::AdRevenueCache, total);
  store.SetString(GameConstant::AdRevenueDetailCache, trail);
}

void StatisticsController::LogAdNetstate(const std::string& state, double delay) {
  engine::Services::Analytics().LogEvent(
      "ad_netstate", {{"value", delay}, {"ad_state", state}, {"version", std::string(kMediationVersion)}});
}

std::string StatisticsController::FirstOpenAppId() {
  auto appId = engine::Settings::Current().Get<std::string>("tracker.appId", "");
  if (appId.empty()) {
    engine::Log::Warning("appid not configured!");
    return "";
  }
  // Too short an id is reported as empty, the value on which both first-open paths give up.
  if (appId.size() < protocol::kAppKeyLength) {
    engine::Log::Warning(engine::Log::Cat("appid ", appId, " is shorter than ", protocol::kAppKeyLength,
                                          " characters: no first-open report"));
    return "";
  }
  return appId;
}

namespace {

// A report the server accepted is not sent again; one that failed is sent at the next start.
void RecordFirstOpen(bool result) {
  if (!result) return;
  auto& store = engine::Prefs::Store();
  store.SetInt(GameConstant::FirstOpenLogged, 1);
  store.Save();
}

}  // namespace

void StatisticsController::ReportFirstOpen() {
  std::string appId = FirstOpenAppId();
  // Both first-open paths test the same flag, so a report accepted through either one stops later
  // calls of both.
  if (appId.empty() || engine::Prefs::Store().GetInt(GameConstant::FirstOpenLogged, 0) == 1) return;
  engine::Log::Info("will log first open");
  // The callback captures nothing, so it does not depend on this controller still existing when
  // the answer comes.
  VESK::NetworkUtils::ReportVESKFirstOpen(appId, [](bool result) {
    engine::Log::Info(engine::Log::Cat("firstopen log result is:", result ? "True" : "False"));
    RecordFirstOpen(result);
  });
}

void StatisticsController::ReportFirstOpenATT(const std::string& deviceId) {
  std::string appId = FirstOpenAppId();
  if (appId.empty() || engine::Prefs::Store().GetInt(GameConstant::FirstOpenLogged, 0) == 1) return;
  engine::Log::Info("will log firstopen(ATT)");
  VESK::NetworkUtils::ReportVESKFirstOpenATT(appId, deviceId, [](bool result) {
    engine::Log::Info(engine::Log::Cat("firstopen(ATT) log result is :", result ? "True" : "False"));
    RecordFirstOpen(result);
  });
}

}  // namespace game
