/*
 * Keeps the current store in a static built on first use; Install destroys the old one, so
 * references to it die.
 */
#include "engine/store/Prefs.h"

namespace engine {
namespace {
std::unique_ptr<PreferenceStore>& Slot() {
  static std::unique_ptr<PreferenceStore> slot = PreferenceStore::InMemory();
  return slot;
}
}  // namespace

PreferenceStore& Prefs::Store() { return *Slot(); }

void Prefs::Install(std::unique_ptr<PreferenceStore> store) {
  Slot() = store ? std::move(store) : PreferenceStore::InMemory();
}

}  // namespace engine
