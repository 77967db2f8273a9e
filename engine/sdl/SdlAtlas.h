#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/sdl/SdlHandles.h"

namespace engine {

// Small textures (sprites, rendered texts, pictures, copies scaled once) copied on a GPU renderer
// into a few large pages, so that quads drawn from any of them batch into one draw call. A page is
// drawn from only at its textures' own sizes, sampling the nearest pixel: exactly what smooth
// sampling draws there, at a fraction of its cost on a GPU without one (Mesa's llvmpipe), and
// nothing of a neighbour. A texture is copied on its first draw and found again by its serial.
class SdlAtlas {
 public:
  static constexpr int kPageSide = 2048;
  static constexpr int kMostPages = 2;
  // Larger textures (a full-screen background) are drawn from their own: more pixels than a
  // square of this side, or more than half a page wide or high.
  static constexpr int kLargestSide = 512;

  // Where a texture lies in a page: its pixel (0, 0) at at.x, at.y.
  struct Region {
    SDL_Texture* page = nullptr;
    SDL_Rect at{};
  };

  explicit SdlAtlas(SDL_Renderer* renderer) : renderer_(renderer) {}

  // The texture's region, copied in now if it has none; nothing when the texture is too large or
  // not the texture factory's, or when the pages are full.
  std::optional<Region> Place(SDL_Texture* texture);
  // True when the texture is one the atlas takes, room permitting.
  static bool Takes(SDL_Texture* texture);
  static bool Fits(int width, int height) {
    return width > 0 && height > 0 && width <= kPageSide / 2 && height <= kPageSide / 2 &&
           int64_t(width) * height <= int64_t(kLargestSide) * kLargestSide;
  }
  // A block of white pixels, for plain colour drawn in the same batch; nothing without a page.
  std::optional<Region> White();
  // Forgets every region and closes every page but the first, to be filled again: what the frame
  // draws from then on may open pages till the frame ends. Until a clear a full atlas opens none,
  // so that a screen's textures come to lie in as few pages as they fill (and its batches do not
  // alternate between two), and pages opened for a screen that wanted more are let go.
  void Clear();
  void EndFrame() { growing_ = false; }
  size_t Bytes() const { return pages_.size() * size_t(kPageSide) * kPageSide * 4; }

 private:
  static constexpr int kWhiteSide = 4;
  struct Page {
    TexturePtr texture;
    // The top edge of what is taken, left to right: each point starts a segment at that height
    // (y down from the page's top) that runs to the next point.
    std::vector<SDL_Point> skyline;
  };

  // Room for width x height in some page, opening one if it may; false when there is none.
  bool Allocate(int width, int height, int& page, SDL_Point& at);
  static std::optional<SDL_Point> Skyline(std::vector<SDL_Point>& skyline, int width, int height);
  bool OpenPage();
  bool Copy(SDL_Texture* texture, int width, int height, SDL_Texture* page, SDL_Point at);

  SDL_Renderer* renderer_;
  std::vector<Page> pages_;
  std::map<uint64_t, Region> regions_;  // by texture serial
  std::optional<Region> white_;
  bool growing_ = false;
};

}  // namespace engine
