#include "game/ads/StatisticsController.h"

#include "engine/platform/Services.h"

namespace game {

void StatisticsController::LogEventWithParam(const std::string& eventId, const engine::AnalyticsParams& attributes) {
  engine::Services::Analytics().LogEvent(eventId, attributes);
}

}  // namespace game
