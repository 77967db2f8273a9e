/*
 * Keeps sprite sizes and borders by name in one process-wide map, created on first use.
 */
#include "engine/ui/SpriteCatalog.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, SpriteInfo, std::less<>>& Sprites() {
  static std::map<std::string, SpriteInfo, std::less<>> sprites;
  return sprites;
}
}  // namespace

void SpriteCatalog::Register(std::string name, SpriteInfo info) { Sprites()[std::move(name)] = info; }

// The pointer holds until Clear; registering the same name again overwrites the entry in place.
const SpriteInfo* SpriteCatalog::Find(std::string_view name) {
  auto it = Sprites().find(name);
  return it == Sprites().end() ? nullptr : &it->second;
}

void SpriteCatalog::Clear() { Sprites().clear(); }

}  // namespace engine
