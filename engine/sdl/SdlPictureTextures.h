#pragma once

#include <map>
#include <memory>

#include "engine/content/Picture.h"
#include "engine/sdl/SdlTextureFactory.h"

namespace engine {

// The textures of decoded pictures (RawImage), one per picture for as long as the picture lives.
// A damaged picture is reported once and has no texture. Where this is the only renderer that
// reads pictures (the window), a picture's pixels are let go once they are in its texture, so that
// a picture is held once, not twice.
class SdlPictureTextures {
 public:
  explicit SdlPictureTextures(SdlTextureFactory& factory) : factory_(factory) {}

  void ReleasePixels(bool release) { releasePixels_ = release; }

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
  bool releasePixels_ = false;
  std::map<const Picture*, Entry> textures_;
};

}  // namespace engine
