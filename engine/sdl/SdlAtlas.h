#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/sdl/SdlHandles.h"

namespace engine {

// Small textures (sprites, rendered texts, pictures) copied on a GPU renderer into a few large
// pages, so that quads drawn from any of them batch into one draw call. Each copy is framed by a
// pixel of its own edge repeated, so that smooth scaling samples at its border what it would from
// the texture itself, clamped. A texture is copied on its first draw and found again by its serial.
class SdlAtlas {
 public:
  static constexpr int kPageSide = 2048;
  static constexpr int kMostPages = 2;
  // Larger textures (a full-screen background) are drawn from their own.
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
  // A block of white pixels, for plain colour drawn in the same batch; nothing without a page.
  std::optional<Region> White();
  // Forgets every region (the pages stay, to be filled again).
  void Clear();
  size_t Bytes() const { return pages_.size() * size_t(kPageSide) * kPageSide * 4; }

 private:
  static constexpr int kPadding = 1;
  static constexpr int kWhiteSide = 4;
  struct Shelf {
    int y, height, used;
  };
  struct Page {
    TexturePtr texture;
    std::vector<Shelf> shelves;
    int bottom = 0;  // below the last shelf
  };

  // Room for width x height in some page, opening one if needed; false when there is none.
  bool Allocate(int width, int height, int& page, SDL_Point& at);
  bool OpenPage();
  bool Copy(SDL_Texture* texture, int width, int height, SDL_Texture* page, SDL_Point at);

  SDL_Renderer* renderer_;
  std::vector<Page> pages_;
  std::map<uint64_t, Region> regions_;  // by texture serial
  std::optional<Region> white_;
};

}  // namespace engine
