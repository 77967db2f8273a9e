#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/ui/SpriteCatalog.h"

namespace engine {

// The sprites the art ships with, read from sprites.json:
//   {"sprites": [{"name", "file", "size": [w, h], "border": [left, bottom, right, top]}]}
// A missing or damaged list, or a damaged entry, is skipped with a warning.
class SpriteManifest {
 public:
  struct Sprite {
    std::filesystem::path file;
    SpriteInfo info;
  };

  // Picture files are named relative to pictureDir.
  static SpriteManifest Load(const std::filesystem::path& listFile, const std::filesystem::path& pictureDir);

  // Gives SpriteCatalog every sprite's size and border, so that SetNativeSize and slicing work.
  void Register() const;
  // Null when the list has no such sprite.
  const Sprite* Find(std::string_view name) const;
  size_t Size() const { return sprites_.size(); }

 private:
  std::map<std::string, Sprite, std::less<>> sprites_;
};

}  // namespace engine
