#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Picture.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "game/content/LoadedABAssets.h"
#include "game/core/GameType.h"

namespace game {

// Opens level packages: from the game's own assets (main levels up to MainLevelLocalCount) or
// from the content server, keeps the opened ones in memory, evicts old ones, and downloads the
// next main levels in the background while the player plays.
class ResourcesManager : public engine::Component, public engine::SingleInstance<ResourcesManager> {
 public:
  using Callback = std::function<void()>;
  static constexpr float timeWhenTrimTrigger = 100.0f;
  static constexpr size_t kTrimThreshold = 20;
  static constexpr int32_t kPreloadWindow = 10;
  // The bound on the bytes of all open packages together (setting content.cacheBytes): beyond
  // it the least recently used go, whatever their level.
  static constexpr size_t kDefaultCacheBytes = 4u << 20;

  // Class-wide: they outlive scenes (and start empty with each run of the game).
  static std::vector<std::unique_ptr<LoadedABAssets>>& loaded();
  static std::deque<int32_t>& preloadQ();

  // Opens a level's package: from memory when it is open, else fetched. onloaded runs once the
  // package is open and holds a whole level; any failure ends in the network-error dialog,
  // which gets onErrorRetry and onLoadErrorClose.
  static engine::Routine LoadingResources(std::string mapId, GameType type, bool locally, std::string lvid,
                                          Callback onloaded, Callback onErrorRetry, Callback onLoadErrorClose);
  engine::Routine loadAssetBundle(std::string mapId, GameType type, bool locally, std::string lvid,
                                  Callback onLoadErrorClose, Callback onErrorRetry, Callback onloaded);
  static void AddToPreLoadQ(int32_t currLevelId);
  static bool alreadyCached(int32_t levelId);
  static void Trim();
  // Evicts the least recently used packages but `keep` while all of them take more than the
  // bound; true when it evicted any.
  static bool KeepWithinBound(const LoadedABAssets* keep);
  static size_t CacheBytes();
  static size_t OpenBytes();
  static std::string platForm() { return ""; }
  // The address of a package among the game's own assets.
  static std::string getPathByPlatform(const std::string& fileName);
  static void onError(Callback onErrorRetry, Callback errorClose, const std::string& lvid);
  static engine::Routine GetEventBgImage(std::string url, std::function<void(engine::PicturePtr)> onloaded,
                                         std::function<void(const std::string&)> onError);

  LoadedABAssets* GetABAsset(const std::string& mapId) const;
  engine::Routine DownloadWorker();
  std::string getPreloadQStatusLabel() const;
  std::string getLoadindgStatusLabel() const;

  std::string_view TypeName() const override { return "ResourcesManager"; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  // The first open package of that name, or null.
  static LoadedABAssets* FindLoaded(const std::string& mapId);
  static float sceneSeconds();
  static void Touch(LoadedABAssets& record);
  // Hands freed memory back to the system, so that evicted levels do not stay resident.
  static void ReturnMemory();
  float errWaitSec_ = 0.5f;
};

}  // namespace game
