#pragma once

#include <memory>

#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/ShareSheet.h"

namespace engine {

// The platform services the game reaches. Each starts as its local recording form; the front
// end or a test installs another, and installing null brings the recording form back.
class Services {
 public:
  static AudioMixer& Audio();
  static void SetAudio(std::unique_ptr<AudioMixer> mixer);
  static engine::Haptics& Haptics();
  static void SetHaptics(std::unique_ptr<engine::Haptics> haptics);
  static ShareSheet& Share();
  static void SetShare(std::unique_ptr<ShareSheet> share);
  static AnalyticsSink& Analytics();
  static void SetAnalytics(std::unique_ptr<AnalyticsSink> sink);
};

}  // namespace engine
