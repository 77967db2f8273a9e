/*
 * Ties SDL and SDL_ttf objects to unique_ptr, with one deleter whose overload for the pointer's
 * type picks the call that frees it.
 */
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

#include "engine/sdl/TextureFacts.h"

namespace engine {

// Owning handles of SDL objects: each frees its object with the matching SDL call.
struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const {
    // The facts are looked up through the texture, so they go while it still exists; for a texture
    // without facts, deleting null does nothing.
    delete TextureFacts::Of(texture);
    SDL_DestroyTexture(texture);
  }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

}  // namespace engine
