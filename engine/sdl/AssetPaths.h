#pragma once

#include <filesystem>

namespace engine {

// Where the front end finds its art: the sprite list and fonts among the sources, the
// rasterised sprites and the sounds among what the build made.
struct AssetPaths {
  std::filesystem::path spriteList;  // sprites.json
  std::filesystem::path spriteDir;   // NAME.png
  std::filesystem::path fontDir;     // Comfortaa-Regular.ttf, Comfortaa-Bold.ttf
  std::filesystem::path soundDir;    // NAME.wav

  // The assets of a source tree (resourceRoot/assets) and of its build (builtAssets).
  static AssetPaths Of(const std::filesystem::path& resourceRoot,
                       const std::filesystem::path& builtAssets = LUMO_BUILT_ASSETS_DIR) {
    auto sources = resourceRoot / "assets";
    return {sources / "sprites" / "sprites.json", builtAssets / "sprites", sources / "fonts", builtAssets / "sounds"};
  }
};

}  // namespace engine
