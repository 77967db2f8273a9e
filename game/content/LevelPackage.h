#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/content/AssetPackage.h"
#include "engine/content/Picture.h"
#include "game/core/Level.h"

namespace game {

// What a level package holds for the board: its record ("Data") and its four clue pictures
// ("1" to "4").
struct LevelContent {
  static constexpr int kPictures = 4;
  // Clue pictures are 410 pixels a side; anything much larger is no level's picture.
  static constexpr int kMaxPictureSide = 1024;

  Level level;
  std::vector<engine::PicturePtr> pictures;

  // Reads and decodes the whole level; the record's id becomes lvid unless lvid is empty (a
  // package opened on its own keeps the id it carries). A missing or bad entry, or a record that
  // cannot make a board, gives nullopt and says why in error: a board is never built with a
  // picture missing or an answer it cannot hold.
  static std::optional<LevelContent> Read(const engine::AssetPackage& package, const std::string& lvid,
                                          std::string& error);
};

}  // namespace game
