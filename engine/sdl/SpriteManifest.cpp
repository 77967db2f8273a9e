/*
 * Reads the sprite list into a map from name to picture path, size and border, which Find then
 * looks up. A list that cannot be used gives an empty manifest, while a damaged entry costs only
 * itself. Load does not touch SpriteCatalog: Register must be called afterwards.
 */
#include "engine/sdl/SpriteManifest.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/JsonNumbers.h"
#include "engine/core/Log.h"
#include "engine/scene/Layout.h"

namespace engine {
namespace {

using nlohmann::json;

// Zero is accepted, negative numbers are not. On failure out may hold the earlier values or only
// part of the new ones, so use it only after true.
bool ReadNumbers(const json& entry, const char* key, size_t count, std::vector<float>& out) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_array() || it->size() != count) return false;
  out.clear();
  for (const json& v : *it) {
    auto number = JsonNumber<float>(v);
    if (!number || *number < 0) return false;
    out.push_back(*number);
  }
  return true;
}

}  // namespace

SpriteManifest SpriteManifest::Load(const std::filesystem::path& listFile, const std::filesystem::path& pictureDir) {
  SpriteManifest manifest;
  std::ifstream in(listFile, std::ios::binary);
  if (!in) {
    Log::Warning(Log::Cat("sprites: cannot read ", listFile, "; images draw as plain rectangles"));
    return manifest;
  }
  // The final false turns exceptions off: broken JSON gives a discarded value, which the is_object
  // test rejects.
  json list = json::parse(std::istreambuf_iterator<char>(in), {}, nullptr, false);
  if (!list.is_object() || !list.contains("sprites") || !list["sprites"].is_array()) {
    Log::Warning(Log::Cat("sprites: ", listFile, " is not a sprite list; images draw as plain rectangles"));
    return manifest;
  }
  std::vector<float> size, border;
  for (const json& entry : list["sprites"]) {
    std::string name = entry.is_object() ? layout::Get<std::string>(entry, "name", "") : "";
    std::string file = entry.is_object() ? layout::Get<std::string>(entry, "file", "") : "";
    // A missing border is fine and leaves the default, but a malformed one rejects the whole
    // entry.
    bool hasBorder = entry.is_object() && entry.contains("border");
    if (name.empty() || file.empty() || !ReadNumbers(entry, "size", 2, size) ||
        (hasBorder && !ReadNumbers(entry, "border", 4, border))) {
      Log::Warning(Log::Cat("sprites: skipping a damaged entry of ", listFile, ": ", entry.dump()));
      continue;
    }
    SpriteInfo info{{size[0], size[1]}, {}};
    if (hasBorder) info.border = {border[0], border[1], border[2], border[3]};
    // When a name occurs twice, the later entry replaces the earlier.
    manifest.sprites_[name] = {pictureDir / file, info};
  }
  return manifest;
}

void SpriteManifest::Register() const {
  for (const auto& [name, sprite] : sprites_) SpriteCatalog::Register(name, sprite.info);
}

const SpriteManifest::Sprite* SpriteManifest::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine
