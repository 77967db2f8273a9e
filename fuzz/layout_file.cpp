// A layout file: parsed, then built into a world with every component of the game known.
#include <string>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  static bool registered = [] {
    engine::RegisterEngineComponents();
    game::RegisterComponents();
    return true;
  }();
  (void)registered;
  auto parsed = engine::Layouts::Parse("fuzz.json", std::string(AsText(data, size)));
  if (!parsed) return 0;
  engine::Prefs::Install(engine::PreferenceStore::InMemory());
  engine::Runtime runtime;
  if (engine::Node* node = engine::Layouts::Build(*parsed, nullptr)) {
    runtime.Frame();
    runtime.DestroyImmediate(node);
  }
  return 0;
}
