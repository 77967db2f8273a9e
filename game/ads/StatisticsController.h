#pragma once

#include <string>

#include "engine/platform/Analytics.h"
#include "game/services/SceneSingleton.h"

namespace game {

// The analytics facade: every game event goes through LogEventWithParam to the platform's
// analytics sink.
class StatisticsController : public SceneSingleton<StatisticsController> {
 public:
  void LogEventWithParam(const std::string& eventId, const engine::AnalyticsParams& attributes);

  std::string_view TypeName() const override { return "StatisticsController"; }
};

}  // namespace game
