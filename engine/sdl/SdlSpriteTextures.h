#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/sdl/SdlTextureFactory.h"
#include "engine/sdl/SpriteManifest.h"

namespace engine {

// The textures of the listed sprites, each decoded from its PNG on first use and kept. A sprite
// that is not listed or does not decode is reported once and has no texture.
class SdlSpriteTextures {
 public:
  SdlSpriteTextures(const SpriteManifest& manifest, SdlTextureFactory& factory)
      : manifest_(manifest), factory_(factory) {}

  // Null when the sprite has no texture.
  SDL_Texture* Get(std::string_view name);

 private:
  TexturePtr Load(std::string_view name);

  const SpriteManifest& manifest_;
  SdlTextureFactory& factory_;
  std::map<std::string, TexturePtr, std::less<>> textures_;
};

}  // namespace engine
