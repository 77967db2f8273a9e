#pragma once

#include <map>
#include <memory>

#include "engine/content/Picture.h"
#include "engine/sdl/SdlTextureFactory.h"

namespace engine {

// The textures of decoded pictures (RawImage), one per picture for as long as the picture lives.
// A damaged picture is reported once and has no texture.
class SdlPictureTextures {
 public:
  explicit SdlPictureTextures(SdlTextureFactory& factory) : factory_(factory) {}

  // Null when the picture has no texture.
  SDL_Texture* Get(const PicturePtr& picture);
  // Frees the textures of pictures nobody holds any more.
  void Sweep();

 private:
  struct Entry {
    std::weak_ptr<const Picture> picture;  // tells a live picture from a new one at a freed address
    TexturePtr texture;
  };
  SdlTextureFactory& factory_;
  std::map<const Picture*, Entry> textures_;
};

}  // namespace engine
