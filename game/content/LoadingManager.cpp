/*
 * Runs the order of steps around entering a level: cover the screen, let the caller hide things,
 * free the current game, then wait for ResourcesManager to open the package. The curtain's state
 * is a flag of its own that follows the calls, not the animation, so it is right even without a
 * loading page.
 */
#include "game/content/LoadingManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "game/content/ResourcesManager.h"
#include "game/core/GameManager.h"

namespace game {

void LoadingManager::Awake() { ClaimInstance(); }

void LoadingManager::play(const char* state) {
  if (!loadingPage) return;
  if (auto* animator = loadingPage->GetComponent<engine::Animator>())
    animator->Play(state);
  else
    engine::Log::Warning(std::string("the loading page has no animator to play \"") + state + "\"");
}

engine::Routine LoadingManager::LoadResources(std::string mapId, GameType type, bool locally, std::string lvid,
                                              Callback onLoadingPageShowd, Callback onLoaded, Callback onErrorRetry,
                                              Callback onErrorClose, bool needShowLoading) {
  if (needShowLoading) {
    down_ = true;
    if (loadingPage) loadingPage->SetActive(true);
    play("open curtains");
    // The wait lets the curtain finish falling, so the callback's changes behind it are not seen.
    co_await engine::WaitSeconds{kCurtainIn};
  }
  if (onLoadingPageShowd) onLoadingPageShowd();
  // The running game is released before the open begins, since opening can trim and evict
  // packages.
  if (auto* manager = GameManager::Instance()) manager->ReleaseGame();
  engine::Routine open =
      ResourcesManager::LoadingResources(mapId, type, locally, lvid, onLoaded, onErrorRetry, onErrorClose);
  co_await std::move(open);
}

LoadedABAssets* LoadingManager::GetABAsset(const std::string& mapId) const {
  auto* resources = ResourcesManager::Instance();
  return resources ? resources->GetABAsset(mapId) : nullptr;
}

void LoadingManager::HideLoadingPage() {
  down_ = false;
  play("close curtains");
}

std::string LoadingManager::CurtainState() const { return down_ ? "down" : "up"; }

void LoadingManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  loadingPage = ctx.Optional(GetNode(), props, "loadingPage");
}

}  // namespace game
