#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/Analytics.h"
#include "game/services/SceneSingleton.h"

namespace game {

// The analytics facade: every game event goes through LogEventWithParam to the platform's
// analytics sink, and the facade adds the milestone events (levels, ad shows and launches per day
// and over the install's life) that ad campaigns optimise for. Milestones and the level-achieved
// event also go to the app-events backend, a second sink of its own.
class StatisticsController : public SceneSingleton<StatisticsController> {
 public:
  void LogEventWithParam(const std::string& eventId, const engine::AnalyticsParams& attributes);
  // LogEventWithParam on the facade, when there is one (none once the game is shutting down).
  static void Log(const std::string& eventId, const engine::AnalyticsParams& attributes);
  // One paid ad impression; the revenue is reported once it adds up to more than a cent or two.
  void LogAdRevenue(double adRevenue, const std::string& currency, const std::string& adFormat,
                    const std::string& adSource, const std::string& biddingSource);
  void LogAdNetstate(const std::string& state, double delay);
  // The installation's one first-open report, with the advertising id; sent again at each start
  // until the event-log server has accepted it.
  void ReportFirstOpen();
  // The same with the device id a tracking-authorised caller has.
  void ReportFirstOpenATT(const std::string& deviceId);

  // The app-events backend: a recording sink until one is installed; null brings that back.
  static engine::AnalyticsSink& AppEvents();
  static void SetAppEvents(std::unique_ptr<engine::AnalyticsSink> sink);

  std::string_view TypeName() const override { return "StatisticsController"; }

 protected:
  void SingletonAwakened() override;
  void SingletonDestroyed() override;
  void NotifyInstanceRepeated() override;

 private:
  struct DayRecord {
    std::string date;
    int level = 0, inter = 0, reward = 0;
  };

  void RunStartupMilestones();
  // The application id of the event-log server ("tracker.appId"); empty, after a warning, when it
  // is missing or unusable.
  static std::string FirstOpenAppId();
  void LoadDayRecord();
  // The record of today, started afresh when the local date has changed since it was written.
  DayRecord& Today();
  void SaveDayRecord();
  void CountAdShow(const std::string& adType);
  void SendMilestone(const std::string& name);

  DayRecord record_;
  // Shows since this launch; the lifetime counts are in the preference store.
  int interTotal_ = 0, rewardTotal_ = 0;
  engine::Event<const std::string&, const std::string&>::Id userPropertyHandler_ = 0;
};

}  // namespace game
