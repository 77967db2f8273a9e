#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/scene/Runtime.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {

// A frame drawn in memory by SDL's software renderer, through the same SdlRenderer as the
// window: screenshots and pixel tests. Needs no display and no SDL video.
class SdlOffscreen {
 public:
  SdlOffscreen(ScreenSize size, SpriteManifest sprites, std::filesystem::path fontDir);

  ScreenSize Size() const { return size_; }
  void Draw(const DrawList& list);
  // Writes the frame as PNG; false with an error line.
  bool SavePng(const std::filesystem::path& file) const;
  // The colour at a screen pixel, origin at the bottom left; black outside.
  SDL_Color Pixel(int x, int y) const;
  // Null (after an error line) when the surface or its renderer could not be made.
  SdlRenderer* Renderer() { return renderer_.get(); }

 private:
  ScreenSize size_;
  SurfacePtr surface_;
  RendererPtr sdlRenderer_;
  std::unique_ptr<SdlRenderer> renderer_;  // destroyed first: it holds the SDL renderer's textures
};

}  // namespace engine
