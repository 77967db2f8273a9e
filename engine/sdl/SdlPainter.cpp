#include "engine/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Uint8 Channel(float c) { return c > 0 ? Uint8(std::lround(std::min(c, 1.f) * 255)) : 0; }

// A whole pixel; coordinates far off screen (or not numbers) are held where int arithmetic is safe.
int Pixel(float v) { return v > -1e7f ? int(std::lround(std::min(v, 1e7f))) : -10'000'000; }

SDL_Color SdlColor(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

bool IsAxisAligned(const Affine& m) {
  constexpr float kEpsilon = 1e-5f;
  return std::abs(m.b) <= kEpsilon * std::abs(m.a) && std::abs(m.c) <= kEpsilon * std::abs(m.d) && m.a > 0 && m.d > 0;
}

void Tint(SDL_Texture* texture, SDL_Color c) {
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
}

}  // namespace

void SdlPainter::Begin(Color background) {
  int width = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_Color c = SdlColor(background);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlPainter::Clip(const std::optional<Rect>& screen) {
  if (!screen) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  int x0 = Pixel(std::floor(screen->min.x)), x1 = Pixel(std::ceil(screen->max.x));
  int y0 = Pixel(std::floor(height_ - screen->max.y)), y1 = Pixel(std::ceil(height_ - screen->min.y));
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlPainter::Quad(SDL_Texture* texture, const SDL_Rect& source, const Affine& world, const Rect& local,
                      Color color) {
  SDL_Color tint = SdlColor(color);
  if (tint.a == 0) return;
  if (IsAxisAligned(world)) {
    SDL_FPoint lowerLeft = ToSdl(world.Apply(local.min)), upperRight = ToSdl(world.Apply(local.max));
    int x0 = Pixel(lowerLeft.x), x1 = Pixel(upperRight.x);
    int y0 = Pixel(upperRight.y), y1 = Pixel(lowerLeft.y);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect target{x0, y0, x1 - x0, y1 - y0};
    if (!texture) {
      SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
      SDL_RenderFillRect(renderer_, &target);
      return;
    }
    if (source.w <= 0 || source.h <= 0) return;
    Tint(texture, tint);
    SDL_RenderCopy(renderer_, texture, &source, &target);
    return;
  }
  int width = 1, height = 1;
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  float u0 = float(source.x) / width, u1 = float(source.x + source.w) / width;
  float v0 = float(source.y) / height, v1 = float(source.y + source.h) / height;
  const Vec2 corners[] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
  const Vec2 uv[] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  Fan(texture, corners, uv, world, color);
}

void SdlPainter::Fan(SDL_Texture* texture, std::span<const Vec2> local, std::span<const Vec2> uv, const Affine& world,
                     Color color) {
  SDL_Color tint = SdlColor(color);
  if (tint.a == 0 || local.size() < 3) return;
  vertices_.clear();
  indices_.clear();
  for (size_t i = 0; i < local.size(); ++i) {
    vertices_.push_back({ToSdl(world.Apply(local[i])), tint, {uv[i].x, uv[i].y}});
    if (i >= 2) indices_.insert(indices_.end(), {0, int(i) - 1, int(i)});
  }
  Geometry(texture);
}

void SdlPainter::Blit(SDL_Texture* texture, Vec2 topLeft, Color color) {
  SDL_Color tint = SdlColor(color);
  if (!texture || tint.a == 0) return;
  SDL_FPoint at = ToSdl(topLeft);
  SDL_Rect target{Pixel(at.x), Pixel(at.y), 0, 0};
  SDL_QueryTexture(texture, nullptr, nullptr, &target.w, &target.h);
  Tint(texture, tint);
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
}

void SdlPainter::AddToBatch(const Affine& world, const Rect& local, Color color) {
  SDL_Color tint = SdlColor(color);
  if (tint.a == 0) return;
  int first = int(vertices_.size());
  vertices_.push_back({ToSdl(world.Apply(local.min)), tint, {0, 1}});
  vertices_.push_back({ToSdl(world.Apply({local.max.x, local.min.y})), tint, {1, 1}});
  vertices_.push_back({ToSdl(world.Apply(local.max)), tint, {1, 0}});
  vertices_.push_back({ToSdl(world.Apply({local.min.x, local.max.y})), tint, {0, 0}});
  indices_.insert(indices_.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

void SdlPainter::DrawBatch(SDL_Texture* texture) { Geometry(texture); }

void SdlPainter::Geometry(SDL_Texture* texture) {
  if (texture) Tint(texture, {255, 255, 255, 255});  // the vertices carry the tint
  if (!indices_.empty())
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
  vertices_.clear();
  indices_.clear();
}

}  // namespace engine
