#pragma once

#include <memory>

#include "engine/store/PreferenceStore.h"

namespace engine {

// The preference store the game uses. It is an in-memory store until the front end installs the
// player's file-backed one (tests keep the in-memory one or install their own). Main thread only.
class Prefs {
 public:
  static PreferenceStore& Store();
  // Replaces the store; null installs a fresh in-memory one.
  static void Install(std::unique_ptr<PreferenceStore> store);
};

}  // namespace engine
