#include "engine/sdl/SdlTextureFactory.h"

#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"

namespace engine {

TexturePtr SdlTextureFactory::FromPicture(const Picture& picture, std::string_view what) {
  bool sized = picture.width >= 1 && picture.height >= 1 && picture.width <= kMaxPictureSide &&
               picture.height <= kMaxPictureSide;
  if (!sized || picture.rgba.size() != size_t(picture.width) * picture.height * 4) {
    Log::Warning(Log::Cat("renderer: ", what, " is a damaged picture (", picture.width, " x ", picture.height, ", ",
                          picture.rgba.size(), " bytes); not drawn"));
    return nullptr;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
  if (texture && SDL_UpdateTexture(texture, nullptr, picture.rgba.data(), picture.width * 4) != 0) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  return Finish(texture, what);
}

TexturePtr SdlTextureFactory::FromSurface(SDL_Surface* surface, std::string_view what) {
  return Finish(SDL_CreateTextureFromSurface(renderer_, surface), what);
}

TexturePtr SdlTextureFactory::Finish(SDL_Texture* texture, std::string_view what) {
  if (!texture) {
    Log::Warning(Log::Cat("renderer: no texture for ", what, ": ", SDL_GetError()));
    return nullptr;
  }
  ++created_;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return TexturePtr(texture);
}

}  // namespace engine
