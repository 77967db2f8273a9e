#pragma once

#include <memory>

#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"

namespace engine {

// The platform services the game reaches. Each starts as its local recording form; the front
// end or a test installs another.
class Services {
 public:
  static AudioMixer& Audio();
  static void SetAudio(std::unique_ptr<AudioMixer> mixer);
  static engine::Haptics& Haptics();
  static void SetHaptics(std::unique_ptr<engine::Haptics> haptics);
};

}  // namespace engine
