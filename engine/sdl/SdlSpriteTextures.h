#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/sdl/SdlTextureFactory.h"
#include "engine/sdl/SpriteManifest.h"

namespace engine {

// The textures of the listed sprites, each decoded from its PNG on first use and kept while it is
// drawn; one not drawn for kKeepFrames frames (a screen left) is freed and decoded again when it
// comes back. A sprite that is not listed or does not decode is reported once and has no texture.
class SdlSpriteTextures {
 public:
  static constexpr int64_t kKeepFrames = 300;

  SdlSpriteTextures(const SpriteManifest& manifest, SdlTextureFactory& factory)
      : manifest_(manifest), factory_(factory) {}

  // Null when the sprite has no texture.
  SDL_Texture* Get(std::string_view name);
  // Frees the textures of sprites not drawn for kKeepFrames frames.
  void EndFrame();

 private:
  struct Entry {
    TexturePtr texture;  // null: reported, never drawn
    int64_t lastDrawn = 0;
  };
  TexturePtr Load(std::string_view name);

  const SpriteManifest& manifest_;
  SdlTextureFactory& factory_;
  std::map<std::string, Entry, std::less<>> textures_;
  int64_t frame_ = 0;
};

}  // namespace engine
