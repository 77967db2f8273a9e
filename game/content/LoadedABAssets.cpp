/*
 * Hands out the decoded level of one open package and lets its pictures go again while the package
 * stays open. Content tries the cheapest source first: the held content, then the pictures some
 * other owner still keeps alive, then a full decode. ReleaseDecoded prepares the middle step, and
 * Destroy rules out all three.
 */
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
  // Pictures let go of but still shown (the board of this very level) need no second decoding.
  if (releasedLevel_ && released_.size() == LevelContent::kPictures) {
    LevelContent again{*releasedLevel_, {}};
    // Expired pictures are skipped, so a shorter list than released_ means at least one is gone
    // and the whole level is decoded afresh.
    for (auto& weak : released_)
      if (auto picture = weak.lock()) again.pictures.push_back(std::move(picture));
    if (again.pictures.size() == released_.size()) {
      content_ = std::move(again);
      return &*content_;
    }
  }
  content_ = LevelContent::Read(*packageHandle, levelId, error);
  return content_ ? &*content_ : nullptr;
}

void LoadedABAssets::ReleaseDecoded() {
  if (!content_) return;
  released_.assign(content_->pictures.begin(), content_->pictures.end());
  releasedLevel_ = content_->level;
  content_.reset();
}

void LoadedABAssets::Destroy() {
  content_.reset();
  released_.clear();
  releasedLevel_.reset();
  if (packageHandle) packageHandle->Unload();
  packageHandle.reset();
}

}  // namespace game
