/*
 * Sets up where analytics events go and lets a script read them back. Events reach a file sink,
 * which a recording run wraps in a tee that also keeps them in memory. The events command finds
 * that tee through the service it was installed as, so InstallAnalytics must have run with
 * recording on before the command can answer.
 */
#include "app/AnalyticsCommands.h"

#include "engine/platform/FileAnalytics.h"
#include "engine/platform/Services.h"
#include "game/ads/StatisticsController.h"

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;

// Records every call and passes it on, so that a scripted run still writes its files.
class TeeAnalytics : public engine::RecordingAnalytics {
 public:
  explicit TeeAnalytics(std::unique_ptr<engine::AnalyticsSink> next) : next_(std::move(next)) {}
  void LogEvent(const std::string& name, const engine::AnalyticsParams& params) override {
    RecordingAnalytics::LogEvent(name, params);
    next_->LogEvent(name, params);
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    RecordingAnalytics::SetUserProperty(name, value);
    next_->SetUserProperty(name, value);
  }

 private:
  std::unique_ptr<engine::AnalyticsSink> next_;
};

}  // namespace

void InstallAnalytics(const std::filesystem::path& dataDir, bool recording) {
  std::unique_ptr<engine::AnalyticsSink> sink = std::make_unique<engine::FileAnalytics>(dataDir / "analytics");
  // The tee takes over the file sink and becomes the sink itself, so callers of the service need
  // not know about recording.
  if (recording) sink = std::make_unique<TeeAnalytics>(std::move(sink));
  engine::Services::SetAnalytics(std::move(sink));
  game::StatisticsController::SetAppEvents(
      std::make_unique<engine::FileAnalytics>(dataDir / "analytics" / "app_events"));
}

void AddAnalyticsCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("events", [](const Args& a) -> std::string {
    if (a.size() != 1) throw engine::DriverError("usage: events");
    // The cast succeeds for the tee because it derives from RecordingAnalytics; a plain file sink
    // gives null.
    auto* recording = dynamic_cast<engine::RecordingAnalytics*>(&engine::Services::Analytics());
    if (!recording) throw engine::DriverError("analytics events are not recorded in this run");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& event : recording->TakeEvents()) {
      list.push_back({{"event", event.name}, {"params", engine::ParamsJson(event.params)}});
    }
    // The indent of -1 keeps the reply on one line. Text that is not valid UTF-8 gets replacement
    // characters, where the default handler would throw.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  });
}

}  // namespace app
