#include "game/content/LevelPackage.h"

#include "engine/content/ImageDecoder.h"

namespace game {

std::optional<LevelContent> LevelContent::Read(const engine::AssetPackage& package, const std::string& lvid,
                                               std::string& error) {
  auto data = package.ReadText("Data");
  if (!data) {
    error = data.error;
    return std::nullopt;
  }
  auto level = Level::Parse(data.contents);
  if (!level) {
    error = "its \"Data\" is not a level record";
    return std::nullopt;
  }
  if (auto why = level->Unplayable()) {
    error = "its level record cannot make a board: " + *why;
    return std::nullopt;
  }
  LevelContent content{std::move(*level), {}};
  if (!lvid.empty()) content.level.id = lvid;
  for (int i = 1; i <= kPictures; ++i) {
    auto bytes = package.ReadBytes(std::to_string(i));
    if (!bytes) {
      error = bytes.error;
      return std::nullopt;
    }
    auto decoded = engine::DecodePicture(std::span<const uint8_t>(bytes.contents), kMaxPictureSide);
    if (!decoded) {
      error = "picture " + std::to_string(i) + ": " + decoded.error;
      return std::nullopt;
    }
    // The file stays with the picture, a few dozen KB: the window keeps a clue picture only at the
    // size it draws it, and decodes the file again when it needs another.
    auto picture = std::const_pointer_cast<engine::Picture>(decoded.picture);
    picture->encoded = std::make_shared<const std::vector<uint8_t>>(std::move(bytes.contents));
    content.pictures.push_back(std::move(picture));
  }
  return content;
}

}  // namespace game
