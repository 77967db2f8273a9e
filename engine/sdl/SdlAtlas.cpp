/*
 * Packs small textures into shared pages by drawing them there with the renderer. Place finds a
 * texture's region by serial, or else reserves room through Allocate, draws the pixels with Copy
 * and only then records the region. White, OpenPage and Copy switch the render target and put the
 * previous one back, since a frame may be drawing to another. Clear starts the packing afresh and
 * lets a further page open until EndFrame.
 */
#include "engine/sdl/SdlAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/sdl/TextureFacts.h"

namespace engine {

std::optional<SdlAtlas::Region> SdlAtlas::Place(SDL_Texture* texture) {
  const TextureFacts* facts = TextureFacts::Of(texture);
  if (!facts) return std::nullopt;
  if (auto it = regions_.find(facts->serial); it != regions_.end()) return it->second;
  int width = 0, height = 0;
  if (!Takes(texture) || SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) return std::nullopt;
  int page = 0;
  SDL_Point at;
  if (!Allocate(width, height, page, at)) return std::nullopt;
  if (!Copy(texture, width, height, pages_[size_t(page)].texture.get(), at)) return std::nullopt;
  Region region{pages_[size_t(page)].texture.get(), {at.x, at.y, width, height}};
  regions_.emplace(facts->serial, region);
  return region;
}

bool SdlAtlas::Takes(SDL_Texture* texture) {
  int width = 0, height = 0;
  return TextureFacts::Of(texture) && SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) == 0 &&
         Fits(width, height);
}

std::optional<SdlAtlas::Region> SdlAtlas::White() {
  if (white_) return white_;
  int page = 0;
  SDL_Point at;
  if (!Allocate(kWhiteSide, kWhiteSide, page, at)) return std::nullopt;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_Texture* texture = pages_[size_t(page)].texture.get();
  if (SDL_SetRenderTarget(renderer_, texture) != 0) return std::nullopt;
  SDL_Rect block{at.x, at.y, kWhiteSide, kWhiteSide};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderFillRect(renderer_, &block);
  SDL_SetRenderTarget(renderer_, previous);
  white_ = Region{texture, block};
  return white_;
}

// Regions hold bare pointers to page textures, so they are all dropped along with the pages. The
// kept page is not wiped: its skyline returns to one segment along the top, and later copies
// overwrite the old pixels.
void SdlAtlas::Clear() {
  regions_.clear();
  white_.reset();
  if (pages_.size() > 1) pages_.resize(1);
  for (Page& page : pages_) page.skyline = {{0, 0}};
  growing_ = true;
}

bool SdlAtlas::Allocate(int width, int height, int& page, SDL_Point& at) {
  for (size_t i = 0;; ++i) {
    // The first page may open at any time, a further one only between Clear and EndFrame. A page
    // just opened is tried in the same pass.
    if (i == pages_.size() && ((!pages_.empty() && !growing_) || !OpenPage())) return false;
    if (std::optional<SDL_Point> place = Skyline(pages_[i].skyline, width, height)) {
      page = int(i);
      at = *place;
      return true;
    }
  }
}

// On an empty page 100 x 50 lands at (0, 0) and leaves the skyline (0, 50), (100, 0). Then 60 x 20
// would sit at y 50 on the left but at y 0 from x 100, so it goes to (100, 0) and leaves (0, 50),
// (100, 20), (160, 0).
std::optional<SDL_Point> SdlAtlas::Skyline(std::vector<SDL_Point>& skyline, int width, int height) {
  // Bottom-left: of the places along the skyline where it fits, the one whose top ends lowest,
  // the leftmost of those.
  size_t best = skyline.size();
  int bestY = kPageSide + 1, bestEnd = 0;
  for (size_t i = 0; i < skyline.size(); ++i) {
    int x = skyline[i].x, y = 0;
    // x only grows along the skyline, so no later start fits either.
    if (x + width > kPageSide) break;
    size_t j = i;
    for (; j < skyline.size() && skyline[j].x < x + width; ++j) y = std::max(y, skyline[j].y);
    if (y + height <= kPageSide && y < bestY) best = i, bestY = y, bestEnd = int(j);
  }
  if (best == skyline.size()) return std::nullopt;
  SDL_Point place{skyline[best].x, bestY};
  // The segments under it give way to its top; the last of them goes on past its right edge.
  int right = place.x + width;
  // Read before the erase, which removes this segment.
  int resume = skyline[size_t(bestEnd) - 1].y;
  skyline.erase(skyline.begin() + std::ptrdiff_t(best), skyline.begin() + bestEnd);
  skyline.insert(skyline.begin() + std::ptrdiff_t(best), {place.x, bestY + height});
  bool next = best + 1 < skyline.size();
  // No point is added where the next segment starts exactly at the right edge, or where the page
  // ends there.
  if (right < kPageSide && (!next || skyline[best + 1].x > right))
    skyline.insert(skyline.begin() + std::ptrdiff_t(best) + 1, {right, resume});
  return place;
}

bool SdlAtlas::OpenPage() {
  if (pages_.size() >= size_t(kMostPages)) return false;
  TexturePtr texture(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kPageSide, kPageSide));
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (!texture || SDL_SetRenderTarget(renderer_, texture.get()) != 0) {
    Log::Warning(Log::Cat("renderer: no atlas page (", SDL_GetError(), "); textures are drawn from their own"));
    return false;
  }
  // A new texture's contents are undefined, so the page is cleared to transparent.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, previous);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  pages_.push_back({std::move(texture), {{0, 0}}});
  return true;
}

bool SdlAtlas::Copy(SDL_Texture* texture, int width, int height, SDL_Texture* page, SDL_Point at) {
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, page) != 0) return false;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &blend);
  // Without blending or modulation the page takes the texture's own colour and alpha, whatever lay
  // there before.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_Rect to{at.x, at.y, width, height};
  bool copied = SDL_RenderCopy(renderer_, texture, nullptr, &to) == 0;
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetRenderTarget(renderer_, previous);
  return copied;
}

}  // namespace engine
