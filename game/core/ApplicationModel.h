#pragma once

#include "engine/platform/Haptics.h"

namespace game {

// The player model: static properties over the preference store. Nothing is kept in memory:
// every read and write goes to the store.
class ApplicationModel {
 public:
  // Sound effects on; true only when the stored int is exactly 1 (default 1).
  static bool sound();
  static void sound(bool on);
  // Background music on; same rule.
  static bool music();
  static void music(bool on);
  // Haptic feedback of that type, without any setting check.
  static void MakeVibrate(engine::HapticImpact type);
};

}  // namespace game
