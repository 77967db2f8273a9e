#pragma once

#include <optional>
#include <string>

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
  float loadedTime = 0;  // the scene clock when it was opened

  LoadedABAssets(std::string mapId, engine::AssetPackagePtr packageHandle, std::string levelId, GameType type,
                 float loadedTime);

  // The level record and its decoded pictures, read once and kept. Null (and why, in error)
  // when the package is not a whole level.
  const LevelContent* Content(std::string& error);
  // Unloads the package and everything taken from it.
  void Destroy();

 private:
  std::optional<LevelContent> content_;
};

}  // namespace game
