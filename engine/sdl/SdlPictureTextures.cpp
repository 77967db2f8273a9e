#include "engine/sdl/SdlPictureTextures.h"

#include <vector>

namespace engine {

SDL_Texture* SdlPictureTextures::Get(const PicturePtr& picture) {
  if (!picture) return nullptr;
  auto it = textures_.find(picture.get());
  if (it != textures_.end() && it->second.picture.expired()) {
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) {
    it = textures_.emplace(picture.get(), Entry{picture, factory_.FromPicture(*picture, "a picture")}).first;
    // Pictures are made by the decoder and shared read-only; no one but a renderer reads their
    // pixels, and this one has them now.
    if (releasePixels_ && it->second.texture) std::vector<uint8_t>().swap(const_cast<Picture&>(*picture).rgba);
  }
  return it->second.texture.get();
}

void SdlPictureTextures::Sweep() {
  std::erase_if(textures_, [](const auto& entry) { return entry.second.picture.expired(); });
}

}  // namespace engine
