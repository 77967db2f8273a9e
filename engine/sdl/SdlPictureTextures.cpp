#include "engine/sdl/SdlPictureTextures.h"

namespace engine {

SDL_Texture* SdlPictureTextures::Get(const PicturePtr& picture) {
  if (!picture) return nullptr;
  auto it = textures_.find(picture.get());
  if (it != textures_.end() && it->second.picture.expired()) {
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end())
    it = textures_.emplace(picture.get(), Entry{picture, factory_.FromPicture(*picture, "a picture")}).first;
  return it->second.texture.get();
}

void SdlPictureTextures::Sweep() {
  std::erase_if(textures_, [](const auto& entry) { return entry.second.picture.expired(); });
}

}  // namespace engine
