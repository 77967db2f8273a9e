#include "game/services/ABTestUtils.h"

#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"

namespace game {

void ABTestUtils::SingletonStarted() {
  auto& store = engine::Prefs::Store();
  if (!store.HasKey(GameConstant::VariantName)) {
    variant_ = engine::Runtime::Get().random.Range(0, 2) == 0 ? Variant::A : Variant::B;
    store.SetInt(GameConstant::VariantName, int32_t(variant_));
    store.Save();
    return;
  }
  int32_t stored = store.GetInt(GameConstant::VariantName, -1);
  if (stored < 0 || stored > 2) {
    // Kept as it is: a later version may know it. This run plays the first variant.
    engine::Log::Warning(engine::Log::Cat("the stored A/B variant ", stored, " is none of A, B, C; A is used"));
    variant_ = Variant::A;
    return;
  }
  variant_ = Variant(stored);
}

void ABTestUtils::Dump(nlohmann::json& out) const {
  SceneSingleton::Dump(out);
  out["variant"] = int32_t(variant_);
}

}  // namespace game
