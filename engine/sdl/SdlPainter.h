#pragma once

#include <SDL.h>

#include <optional>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

// Draws textured and plain shapes, given in a node's local units and its world matrix, on an SDL
// renderer. World space is screen pixels with the origin at the bottom left and y up; SDL's has
// it at the top left with y down. Axis-aligned shapes go through SDL_RenderCopy on whole pixels,
// so that neighbouring pieces meet without seams; rotated, skewed or mirrored ones through
// SDL_RenderGeometry.
class SdlPainter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer) : renderer_(renderer) {}

  // Clears the target for a new frame.
  void Begin(Color background);
  // Limits what follows to a screen rectangle, or lifts the limit.
  void Clip(const std::optional<Rect>& screen);

  // The part `source` (texture pixels, y down) of texture laid over the local rectangle, tinted;
  // without a texture a plain rectangle of the colour.
  void Quad(SDL_Texture* texture, const SDL_Rect& source, const Affine& world, const Rect& local, Color color);
  // A convex polygon of local points with their places in the texture (fractions, y down).
  void Fan(SDL_Texture* texture, std::span<const Vec2> local, std::span<const Vec2> uv, const Affine& world,
           Color color);
  // The whole texture unscaled, its top left corner on the whole screen pixel nearest to topLeft.
  void Blit(SDL_Texture* texture, Vec2 topLeft, Color color);

  // Quads of a whole texture collected into one draw call (particles).
  void AddToBatch(const Affine& world, const Rect& local, Color color);
  void DrawBatch(SDL_Texture* texture);

 private:
  SDL_FPoint ToSdl(Vec2 screen) const { return {screen.x, float(height_) - screen.y}; }
  void Geometry(SDL_Texture* texture);

  SDL_Renderer* renderer_;
  int height_ = 0;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
