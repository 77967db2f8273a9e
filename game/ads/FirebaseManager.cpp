#include "game/ads/FirebaseManager.h"

#include "engine/platform/Services.h"

namespace game {

void FirebaseManager::SetUserProperty(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (ready_)
    engine::Services::Analytics().SetUserProperty(name, value);
  else
    pending_.push_back({name, value});
}

void FirebaseManager::BackendReady() {
  // Applied under the lock, so that a property set meanwhile cannot overtake a queued one.
  std::lock_guard lock(mutex_);
  ready_ = true;
  for (const auto& property : pending_) engine::Services::Analytics().SetUserProperty(property.eventId, property.value);
  pending_.clear();
}

void FirebaseManager::BackendGone() {
  std::lock_guard lock(mutex_);
  ready_ = false;
}

size_t FirebaseManager::PendingCount() {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace game
