#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace game {

// The sparks where a flying coin lands: a pool of burst objects under this node. A burst is free
// again once its particle system has stopped and deactivated it.
class FlyCoinEffectManager : public engine::Component, public engine::SingleInstance<FlyCoinEffectManager> {
 public:
  std::vector<engine::Node*> effectsPool;  // only grows; the bursts live under this node
  std::string effPref = "coin_burst";      // the prefab of one burst

  // The first inactive burst of the pool, or a new one; null when the prefab cannot be made.
  engine::Node* getEff();
  // Plays a burst at a world position.
  void PlayEffect(engine::Vec2 position_ui);

  std::string_view TypeName() const override { return "FlyCoinEffectManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override { ClaimInstance(); }
};

}  // namespace game
