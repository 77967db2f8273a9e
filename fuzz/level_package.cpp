// A downloaded level package: the zip, its record and its four pictures, as the game opens them.
// An input starting with 'Z' is the archive itself; any other is split at "\n--\n" into the
// contents of "Data", "1", "2", ... and zipped here, so that the record and the pictures behind
// a sound archive get fuzzed too.
#include <zip.h>

#include <span>
#include <string>
#include <vector>

#include "engine/content/AssetPackage.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/LevelPackage.h"

namespace {

std::vector<uint8_t> Zipped(std::string_view text) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    size_t end = text.find("\n--\n", at);
    parts.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos || parts.size() == 8) break;
    at = end + 4;
  }
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = i == 0 ? "Data" : std::to_string(i);
    zip_source_t* data = zip_source_buffer(archive, parts[i].data(), parts[i].size(), 0);
    zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  }
  zip_close(archive);
  std::vector<uint8_t> bytes;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(zip_source_tell(buffer));
    zip_source_seek(buffer, 0, SEEK_SET);
    bytes.resize(zip_source_read(buffer, bytes.data(), bytes.size()));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  std::vector<uint8_t> zipped;
  std::span<const uint8_t> bytes(data, size);
  if (size > 0 && data[0] == 'Z') {
    bytes = bytes.subspan(1);
  } else {
    zipped = Zipped(AsText(data, size));
    bytes = zipped;
  }
  auto opened = engine::AssetPackage::Open(bytes, "fuzz");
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
