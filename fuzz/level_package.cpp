// A downloaded level package: the zip, its record and its four pictures, as the game opens them.
#include <span>
#include <string>

#include "engine/content/AssetPackage.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/LevelPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  auto opened = engine::AssetPackage::Open(std::span<const uint8_t>(data, size), "fuzz");
  if (!opened) return 0;
  std::string error;
  auto content = game::LevelContent::Read(*opened.package, "", error);
  if (content) {
    // A package that reads is a board's worth: a playable answer and four bounded pictures.
    if (content->level.Unplayable() || content->pictures.size() != game::LevelContent::kPictures) __builtin_trap();
    for (auto& picture : content->pictures)
      if (picture->width > game::LevelContent::kMaxPictureSide || picture->height > game::LevelContent::kMaxPictureSide)
        __builtin_trap();
  }
  for (const std::string& name : opened.package->EntryNames()) (void)opened.package->ReadText(name);
  opened.package->Unload();
  return 0;
}
