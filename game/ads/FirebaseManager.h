#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "game/services/AnalyticsRecords.h"

namespace game {

// The user-property side of the analytics facade. Properties set before the analytics backend is
// ready wait in a queue and are applied, in order, once it is; the analytics facade declares the
// backend ready when it starts it and not ready when it goes away. The queue is locked so that a
// property may be set from any thread.
class FirebaseManager {
 public:
  FirebaseManager() = delete;

  static void SetUserProperty(const std::string& name, const std::string& value);

  // Applies the queued properties to the backend; later ones go straight through.
  static void BackendReady();
  // Later properties wait again until the next BackendReady().
  static void BackendGone();
  static size_t PendingCount();

 private:
  static inline std::mutex mutex_;
  static inline std::vector<AttrEvent> pending_;
  static inline bool ready_ = false;
};

}  // namespace game
