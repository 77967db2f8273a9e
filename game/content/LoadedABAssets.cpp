#include "game/content/LoadedABAssets.h"

namespace game {

LoadedABAssets::LoadedABAssets(std::string mapId, engine::AssetPackagePtr packageHandle, std::string levelId,
                               GameType type, float loadedTime)
    : mapId(std::move(mapId)),
      levelId(std::move(levelId)),
      type(type),
      packageHandle(std::move(packageHandle)),
      loadedTime(loadedTime) {}

const LevelContent* LoadedABAssets::Content(std::string& error) {
  if (content_) return &*content_;
  if (!packageHandle) {
    error = "the package is unloaded";
    return nullptr;
  }
  content_ = LevelContent::Read(*packageHandle, levelId, error);
  return content_ ? &*content_ : nullptr;
}

void LoadedABAssets::Destroy() {
  content_.reset();
  if (packageHandle) packageHandle->Unload();
  packageHandle.reset();
}

}  // namespace game
