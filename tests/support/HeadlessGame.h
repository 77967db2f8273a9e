#pragma once

#include <memory>

#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Services.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"

// What every headless world of the game starts with: the engine's and the game's components
// known to the layouts, and a preference store in memory.
inline void StartHeadlessGame() {
  engine::RegisterEngineComponents();
  game::RegisterComponents();
  engine::Prefs::Install(engine::PreferenceStore::InMemory());
}

// Each installs the recording form of a platform service and returns it.
inline engine::RecordingAudioMixer* RecordSounds() {
  auto mixer = std::make_unique<engine::RecordingAudioMixer>();
  auto* recorded = mixer.get();
  engine::Services::SetAudio(std::move(mixer));
  return recorded;
}

inline engine::RecordingHaptics* RecordHaptics() {
  auto haptics = std::make_unique<engine::RecordingHaptics>();
  auto* recorded = haptics.get();
  engine::Services::SetHaptics(std::move(haptics));
  return recorded;
}

inline engine::RecordingAnalytics* RecordAnalytics() {
  auto sink = std::make_unique<engine::RecordingAnalytics>();
  auto* recorded = sink.get();
  engine::Services::SetAnalytics(std::move(sink));
  return recorded;
}
