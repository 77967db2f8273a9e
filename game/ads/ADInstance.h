#pragma once

#include <string>

#include "engine/core/Event.h"

namespace engine {
class Node;
}

namespace game {

// The ad broker behind the ad facade: it drives the mediation layer. A unit is named by its
// scene ("main_inter", "main_reward"). The base serves nothing: every query is false or empty.
class ADInstance {
 public:
  virtual ~ADInstance() = default;

  virtual void InitAd(engine::Node* root);
  virtual bool IsNativeReady(const std::string& scene);
  virtual bool IsRewardReady(const std::string& scene);
  virtual bool IsInterReady(const std::string& scene);
  virtual void ShowBanner();
  virtual void HideBanner();
  virtual bool IsCrossPromoReady();
  virtual void ShowCrossPromo(engine::Node* container);
  virtual void HideCrossPromo();
  virtual void ShowReward(const std::string& scene);
  virtual void ShowInter(const std::string& scene);
  virtual void ShowNative(engine::Node* nativeTemplate);
  virtual void HideNative();
  // A short text describing the unit's state, for the ad event's "reason".
  virtual std::string SceneState(const std::string& scene);
  virtual void LoadInter(const std::string& scene);
  virtual void LoadNative(const std::string& scene);
  virtual void LoadReward(const std::string& scene);
  // The mediation layer's update tick, with the real seconds since start-up.
  virtual void Tick(double realSeconds);

  engine::Event<> OnRewardClose, OnRewardComplete, OnRewardSkip, OnRewardReady, OnRewardClick, OnInterClose,
      OnInterClick, OnCrossPromoClick;
};

}  // namespace game
