#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Animator.h"
#include "game/content/LoadedABAssets.h"
#include "game/core/GameType.h"

namespace game {

// The curtain that covers the screen while a level's package opens.
class LoadingManager : public engine::Component, public engine::SingleInstance<LoadingManager> {
 public:
  using Callback = std::function<void()>;
  static constexpr double kCurtainIn = 0.7;

  engine::Node* loadingPage = nullptr;  // an Animator with "open curtains" and "close curtains"

  // Drops the curtain (when asked), lets the caller hide what is behind it, releases the level
  // on the board and opens the package. The curtain stays down: the caller lifts it.
  engine::Routine LoadResources(std::string mapId, GameType type, bool locally, std::string lvid,
                                Callback onLoadingPageShowd, Callback onLoaded, Callback onErrorRetry,
                                Callback onErrorClose, bool needShowLoading);
  LoadedABAssets* GetABAsset(const std::string& mapId) const;
  void HideLoadingPage();
  // For the driver and tests: "down" from the curtain's fall until it is lifted, else "up".
  std::string CurtainState() const;

  std::string_view TypeName() const override { return "LoadingManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;

 private:
  void play(const char* state);
  bool down_ = false;
};

}  // namespace game
