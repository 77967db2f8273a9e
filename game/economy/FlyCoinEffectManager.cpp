/*
 * Plays a burst at a given position, reusing an inactive pooled node before instantiating another,
 * so the pool grows to the largest number of bursts active at once.
 */
#include "game/economy/FlyCoinEffectManager.h"

#include "engine/scene/Layout.h"
#include "engine/ui/ParticleEffect.h"

namespace game {

engine::Node* FlyCoinEffectManager::getEff() {
  for (engine::Node* effect : effectsPool)
    if (!effect->ActiveInHierarchy()) return effect;
  engine::Node* effect = engine::Layouts::Instantiate(effPref, GetNode());
  if (effect) effectsPool.push_back(effect);
  return effect;
}

void FlyCoinEffectManager::PlayEffect(engine::Vec2 position_ui) {
  engine::Node* effect = getEff();
  if (!effect) return;
  // Activation takes the burst out of the free set, so an overlapping call to getEff picks another
  // one.
  effect->SetActive(true);
  effect->Position({position_ui.x, position_ui.y, 0});
  if (auto* particles = effect->GetComponent<engine::ParticleEffect>()) particles->Play();
}

void FlyCoinEffectManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  effPref = engine::layout::Get<std::string>(props, "effPref", effPref);
}

}  // namespace game
