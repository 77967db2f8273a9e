/*
 * Gives the ad broker's virtual methods bodies that do nothing, so a derived broker overrides just
 * the formats it serves; HouseAds, for one, leaves native ads and cross promotion to these.
 */
#include "game/ads/ADInstance.h"

namespace game {

void ADInstance::InitAd(engine::Node*) {}
bool ADInstance::IsNativeReady(const std::string&) { return false; }
bool ADInstance::IsRewardReady(const std::string&) { return false; }
bool ADInstance::IsInterReady(const std::string&) { return false; }
void ADInstance::ShowBanner() {}
void ADInstance::HideBanner() {}
bool ADInstance::IsCrossPromoReady() { return false; }
void ADInstance::ShowCrossPromo(engine::Node*) {}
void ADInstance::HideCrossPromo() {}
// Raises no event, not even OnRewardClose, so callers should ask IsRewardReady first.
void ADInstance::ShowReward(const std::string&) {}
void ADInstance::ShowInter(const std::string&) {}
void ADInstance::ShowNative(engine::Node*) {}
void ADInstance::HideNative() {}
std::string ADInstance::SceneState(const std::string&) { return ""; }
void ADInstance::LoadInter(const std::string&) {}
void ADInstance::LoadNative(const std::string&) {}
void ADInstance::LoadReward(const std::string&) {}
void ADInstance::Tick(double) {}

}  // namespace game
