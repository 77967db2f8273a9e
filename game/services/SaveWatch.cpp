/*
 * Watches the store on each update and raises one alert per spell of failed saves. The alert also
 * starts the retry clock, so the first retry comes at least five seconds later; told_ clears once
 * nothing is unsaved.
 */
#include "game/services/SaveWatch.h"

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"

namespace game {

void SaveWatch::Update() {
  auto& store = engine::Prefs::Store();
  if (!store.Unsaved()) {
    if (told_) engine::Log::Info("progress: every change is saved again");
    told_ = false;
    return;
  }
  double now = engine::Runtime::Get().clock.RealTimeSinceStartup();
  if (!told_) {
    told_ = true;
    lastTry_ = now;
    engine::Log::Error(engine::Log::Cat("progress: ", store.UnsavedCount(), " changes cannot be saved; retrying"));
    engine::Services::Alert().Show(kTitle, kMessage);
    return;
  }
  if (now - lastTry_ < kRetrySeconds) return;
  lastTry_ = now;
  store.RetryUnsaved();
}

}  // namespace game
