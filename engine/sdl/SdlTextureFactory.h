#pragma once

#include <SDL.h>

#include "engine/content/Picture.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {

// Makes the textures of one SDL renderer, smoothly scaled and alpha blended, and counts them
// so that a test can check that a steady screen makes none.
class SdlTextureFactory {
 public:
  explicit SdlTextureFactory(SDL_Renderer* renderer) : renderer_(renderer) {}

  // Null (and a warning naming what) when the picture is inconsistent or the renderer refuses it.
  TexturePtr FromPicture(const Picture& picture, std::string_view what);
  TexturePtr FromSurface(SDL_Surface* surface, std::string_view what);

  int Created() const { return created_; }

 private:
  TexturePtr Finish(SDL_Texture* texture, std::string_view what);
  SDL_Renderer* renderer_;
  int created_ = 0;
};

}  // namespace engine
