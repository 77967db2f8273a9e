#pragma once

#include <string>

#include "engine/platform/Analytics.h"

namespace game {

// One analytics event waiting for its backend to start. The local backends are ready as soon as
// the analytics facade exists, so only a platform whose backend starts late queues these.
struct FireBaseEvent {
  std::string eventId;
  engine::AnalyticsParams attributes;
};

// One user property waiting for the analytics backend (FirebaseManager's queue).
struct AttrEvent {
  std::string eventId;  // the property's name
  std::string value;
};

}  // namespace game
