#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "engine/content/Picture.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {

// Makes the textures of one SDL renderer, smoothly scaled, and counts them so that a test can
// check that a steady screen makes none. Each texture carries its TextureFacts: an opaque one is
// drawn without blending, and in the target's own pixel format where the renderer has it, so
// that SDL's software renderer copies it without converting a pixel.
class SdlTextureFactory {
 public:
  explicit SdlTextureFactory(SDL_Renderer* renderer);

  // Null (and a warning naming what) when the picture is inconsistent or the renderer refuses it.
  // A part of the picture that may be of one colour can be named, to be told to the painter.
  TexturePtr FromPicture(const Picture& picture, std::string_view what, const SDL_Rect* part = nullptr);
  TexturePtr FromSurface(SDL_Surface* surface, std::string_view what);
  // A texture to draw into (a cache of something drawn scaled), in the format of `like`, to be
  // drawn at its own size only; not counted among the textures made.
  TexturePtr Target(SDL_Texture* like, int width, int height);
  // A streaming texture of the pixels (rows of pitch bytes, in the format of `like`) with the facts
  // and blend mode of `like`, whose pixels can then be read by locking it; not counted either.
  TexturePtr Streaming(SDL_Texture* like, const void* pixels, int pitch);

  int Created() const { return created_; }
  // SDL's software renderer, as opposed to one on a GPU.
  bool Software() const { return software_; }

 private:
  TexturePtr Finish(SDL_Texture* texture, TextureFacts facts, std::string_view what);
  SDL_Renderer* renderer_;
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
  bool software_ = true;
  int created_ = 0;
};

}  // namespace engine
