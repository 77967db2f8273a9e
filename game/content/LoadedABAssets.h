#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/AssetPackage.h"
#include "game/content/LevelPackage.h"
#include "game/core/GameType.h"

namespace game {

// One opened level package.
struct LoadedABAssets {
  std::string mapId;    // the package name
  std::string levelId;  // the level id it was opened for
  GameType type = GameType::Main;
  engine::AssetPackagePtr packageHandle;
  bool loading = false;
  float loadedTime = 0;     // the scene clock when it was opened
  size_t packageBytes = 0;  // what the package takes in memory, for the bound on all of them
  uint64_t lastUsed = 0;    // when it was last opened or entered, for eviction by least recent use

  LoadedABAssets(std::string mapId, engine::AssetPackagePtr packageHandle, std::string levelId, GameType type,
                 float loadedTime);

  // The level record and its decoded pictures, read on first use and kept until ReleaseDecoded.
  // Null (and why, in error) when the package is not a whole level.
  const LevelContent* Content(std::string& error);
  // Lets go of the decoded pictures, leaving the package as it came (compressed): a level not on
  // screen is decoded again when it is entered. Pictures still on screen are reused then.
  void ReleaseDecoded();
  // Whether decoded pictures are held.
  bool HoldsDecoded() const { return content_.has_value(); }
  // Unloads the package and everything taken from it.
  void Destroy();

 private:
  std::optional<LevelContent> content_;
  std::vector<std::weak_ptr<const engine::Picture>> released_;  // of the last content let go
  std::optional<Level> releasedLevel_;
};

}  // namespace game
