/*
 * Draws frames into a memory surface and reads them back as a PNG or a single pixel. The
 * constructor builds surface, SDL renderer and SdlRenderer on top of each other; when one fails
 * the later ones stay null, Draw does nothing and SavePng fails. Reads flush first, because SDL
 * may still hold draw calls in its queue.
 */
#include "engine/sdl/SdlOffscreen.h"

#include <SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

SdlOffscreen::SdlOffscreen(ScreenSize size, SpriteManifest sprites, std::filesystem::path fontDir) : size_(size) {
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (surface_) sdlRenderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!sdlRenderer_) {
    Log::Error(Log::Cat("offscreen: no ", size.width, " x ", size.height, " frame: ", SDL_GetError()));
    return;
  }
  renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_.get(), std::move(sprites), std::move(fontDir));
  // The captured raw pointer stays valid, since renderer_ is destroyed before surface_.
  renderer_->Screen([surface = surface_.get()] { return surface; });
}

void SdlOffscreen::Draw(const DrawList& list) {
  if (!renderer_) return;
  renderer_->Draw(list);
  SDL_RenderFlush(sdlRenderer_.get());
}

bool SdlOffscreen::SavePng(const std::filesystem::path& file) const {
  if (!surface_ || !sdlRenderer_) {
    Log::Error(Log::Cat("screenshot: no frame to write to ", file));
    return false;
  }
  SDL_RenderFlush(sdlRenderer_.get());
  if (IMG_SavePNG(surface_.get(), file.c_str()) != 0) {
    Log::Error(Log::Cat("screenshot: cannot write ", file, ": ", IMG_GetError()));
    return false;
  }
  return true;
}

SDL_Color SdlOffscreen::Pixel(int x, int y) const {
  // Surface rows count from the top: with a height of 100, y = 0 is row 99.
  int row = size_.height - 1 - y;
  if (!surface_ || x < 0 || x >= size_.width || row < 0 || row >= size_.height) return {0, 0, 0, 255};
  SDL_RenderFlush(sdlRenderer_.get());
  const auto* pixels = static_cast<const Uint8*>(surface_->pixels);
  // Rows are pitch bytes apart, which can be more than width * 4.
  Uint32 value = *reinterpret_cast<const Uint32*>(pixels + row * surface_->pitch + x * 4);
  SDL_Color c;
  SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace engine
