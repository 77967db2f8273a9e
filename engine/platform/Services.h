#pragma once

#include <memory>

#include "engine/platform/Alert.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/ReviewPrompt.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/UrlOpener.h"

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
  static engine::Alert& Alert();
  static void SetAlert(std::unique_ptr<engine::Alert> alert);
  static ReviewPrompt& Review();
  static void SetReview(std::unique_ptr<ReviewPrompt> review);
  static UrlOpener& Urls();
  static void SetUrls(std::unique_ptr<UrlOpener> urls);
};

}  // namespace engine
