#include "engine/platform/Services.h"

namespace engine {
namespace {
std::unique_ptr<AudioMixer>& AudioSlot() {
  static std::unique_ptr<AudioMixer> slot = std::make_unique<RecordingAudioMixer>();
  return slot;
}
std::unique_ptr<engine::Haptics>& HapticsSlot() {
  static std::unique_ptr<engine::Haptics> slot = std::make_unique<RecordingHaptics>();
  return slot;
}
}  // namespace

AudioMixer& Services::Audio() { return *AudioSlot(); }
void Services::SetAudio(std::unique_ptr<AudioMixer> mixer) {
  AudioSlot() = mixer ? std::move(mixer) : std::make_unique<RecordingAudioMixer>();
}
engine::Haptics& Services::Haptics() { return *HapticsSlot(); }
void Services::SetHaptics(std::unique_ptr<engine::Haptics> haptics) {
  HapticsSlot() = haptics ? std::move(haptics) : std::make_unique<RecordingHaptics>();
}

}  // namespace engine
