#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/sdl/SdlAtlas.h"
#include "engine/sdl/SdlTextureFactory.h"
#include "engine/sdl/SteadyRequests.h"
#include "engine/ui/Rect.h"

namespace engine {

// Draws textured and plain shapes, given in a node's local units and its world matrix, on an SDL
// renderer. World space is screen pixels with the origin at the bottom left and y up; SDL's has
// it at the top left with y down. Axis-aligned shapes go through SDL_RenderCopy on whole pixels,
// so that neighbouring pieces meet without seams; rotated, skewed or mirrored ones through
// SDL_RenderGeometry.
//
// SDL's software renderer spends a frame's time in its blitters, so the painter gives them the
// cheapest work that draws the same pixels: opaque things without blending, a texture of one
// colour (a dim overlay) as a filled rectangle, and a texture drawn scaled at the same size frame
// after frame (the background, the pictures, the pieces of 9-sliced panels) scaled once into a
// cache texture of that size and copied from there unscaled.
//
// A GPU renderer's cost is its draw calls and its pixels. There a quad of a steady size is drawn
// from a copy of its texture scaled to that size once, as on SDL's software renderer, and every
// texture drawn at its own size from an atlas page, sampled nearest (plain colour from a white block
// in one); the frame's quads are batched into one SDL_RenderGeometry call until the texture, the clip
// or the blending must change. What is opaque over a large part (a picture inside its rounded
// corners) goes unblended, what the large opaque items cover is left out, and a background
// gradient of rows is drawn from a copy one pixel wide. What is turned or changes size from frame
// to frame is drawn from its own texture, sampled smoothly.
class SdlPainter {
 public:
  // Frames an unused scaled copy is kept.
  static constexpr int64_t kKeepFrames = 30;

  SdlPainter(SDL_Renderer* renderer, SdlTextureFactory& factory);

  // A frame is painted twice: first recorded, the painter drawing nothing but noting the
  // rectangles each item covers opaquely, then drawn, where what a later item covers is skipped.
  void Record();
  // The draw list's item that the calls that follow paint.
  void Item(int index) { item_ = index; }
  // Starts drawing the frame recorded: clears the target unless an opaque item covers it all.
  void Begin(Color background);
  // Plainly, every texture is drawn blended and directly and nothing is skipped, as SDL draws by
  // default: the reference the cheap ways are checked against.
  void Plain(bool plain) { plain_ = plain; }
  // Draws what is batched, and frees the scaled copies that have not been drawn for kKeepFrames
  // frames.
  void End();
  // Draws what is batched now (before the screen is read or presented).
  void Flush();
  // The SDL calls that drew on the screen in the frame that ended last (clears, fills, copies
  // and geometry); what makes the atlas and the cached copies is not counted.
  int DrawCalls() const { return lastDrawCalls_; }
  // The surface that SDL's software renderer draws the screen into, where it is one: translucent
  // fills of one colour and modulated copies are then blended into it by our own code (see
  // BlendFill and BlendCopy).
  void Screen(std::function<SDL_Surface*()> screen) { screen_ = std::move(screen); }
  // Scaled copies held now, and the bytes of their pixels.
  size_t CachedCopies() const { return copies_.size() + composites_.size() + baked_.size(); }
  size_t CachedBytes() const;
  // Limits what follows to a screen rectangle, or lifts the limit.
  void Clip(const std::optional<Rect>& screen);

  // The part `source` (texture pixels, y down) of texture laid over the local rectangle, tinted;
  // without a texture a plain rectangle of the colour.
  void Quad(SDL_Texture* texture, const SDL_Rect& source, const Affine& world, const Rect& local, Color color);
  // The pieces of a 9-sliced image, given as Quads between these two calls: steady ones are
  // copied at their drawn size into one texture and drawn from there in one go.
  void BeginPieces();
  void EndPieces();
  // A convex polygon of local points with their places in the texture (fractions, y down).
  void Fan(SDL_Texture* texture, std::span<const Vec2> local, std::span<const Vec2> uv, const Affine& world,
           Color color);
  // The whole texture unscaled, its top left corner on the whole screen pixel nearest to topLeft.
  void Blit(SDL_Texture* texture, Vec2 topLeft, Color color);

  // The screen pixels a quad of the world and local rectangle covers where a copy scaled to their
  // size once may stand in for its scaled draw: axis-aligned, not cut by a clip that would sample
  // it otherwise (see ClipKeepsSampling), not drawn plainly.
  std::optional<SDL_Rect> CopyTarget(const Affine& world, const Rect& local) const;
  // The source part of texture scaled to width x height into a new texture, exactly what a direct
  // scaled draw puts on the screen before it blends; readBack, when given, gets its RGBA32 pixels
  // (empty when they cannot be read, and on a GPU, where the copy is not read back).
  TexturePtr ScaleOnce(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                       std::vector<uint8_t>* readBack = nullptr);

  // Quads of a whole texture collected into one draw call (particles).
  void AddToBatch(const Affine& world, const Rect& local, Color color);
  void DrawBatch(SDL_Texture* texture);

 private:
  // A copy of texture's source rectangle scaled to a size, keyed by the texture's serial.
  using CopyKey = std::tuple<uint64_t, int, int, int, int, int, int>;
  struct Copy {
    TexturePtr texture;           // null when rows says it all
    std::vector<SDL_Color> rows;  // an opaque copy whose every row is of one colour (a gradient)
    int64_t lastDrawn = 0;
  };

  struct Piece {
    SDL_Texture* texture;
    SDL_Rect source, target;
    SDL_Color tint;
  };

  SDL_FPoint ToSdl(Vec2 screen) const { return {screen.x, float(height_) - screen.y}; }
  // The whole screen pixels an axis-aligned quad covers; none for a turned, skewed or mirrored one.
  std::optional<SDL_Rect> Target(const Affine& world, const Rect& local) const;
  // Draws the pieces from their composite copy; false when there is none (yet).
  bool DrawComposite();
  // Copies an unscaled texture's part, leaving out what later items cover, the opaque part
  // without blending.
  void DrawUnscaled(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& target, SDL_Color tint);
  void Geometry(SDL_Texture* texture);
  // Where texture's pixels are drawn from in a batch: its atlas region, or the texture itself;
  // null for plain colour: the atlas's white block, or no texture where there is none.
  SdlAtlas::Region DrawnFrom(SDL_Texture* texture);
  static SdlAtlas::Region Own(SDL_Texture* texture);
  // The part source of texture on the screen rectangle target, leaving out what later items cover.
  void BatchQuad(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target, SDL_Color tint);
  // Adds the vertices (uv in region's texture's fractions) and indices to the batch of its page.
  void Batch(const SdlAtlas::Region& region, SDL_BlendMode blend, std::span<SDL_Vertex> vertices,
             std::span<const int> indices);
  void FillRect(const SDL_Rect& target, SDL_Color colour);
  // Blends part of a texture under a tint that modulates it into piece of the screen's surface;
  // false to leave it to SDL.
  bool BlendCopyOnScreen(SDL_Texture* texture, const SDL_Rect& part, const SDL_Rect& piece, SDL_Color tint);
  // Moves a copy just drawn as a render target into a texture whose pixels our own blending can
  // read, where it blends (on SDL's software renderer); rgba: its pixels as RGBA32 when they were
  // read back already, else empty.
  void MakeReadable(TexturePtr& copy, const std::vector<uint8_t>& rgba);
  // The screen's surface for our own blending, with bounds the part of it the clip leaves; null
  // to leave the drawing to SDL. What SDL has queued is drawn first.
  SDL_Surface* OwnBlendingSurface(SDL_Rect& bounds);
  // Blends the pieces of a translucent fill into the screen's surface; false to leave them to SDL.
  bool BlendOnScreen(const std::vector<SDL_Rect>& pieces, SDL_Color colour);
  void AddCover(const SDL_Rect& target);
  // The parts of target that no later item covers; target whole when it is cut too fine.
  const std::vector<SDL_Rect>& Visible(const SDL_Rect& target);
  void CopyTexture(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target, SDL_Color tint);
  // The cached scaled copy for the draw, made on its second frame in a row; null to draw directly.
  const Copy* ScaledCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target);
  SDL_Texture* ExistingCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target) const;
  // Whether a copy of target drawn under the clip draws what the direct draw does.
  bool ClipKeepsSampling(const SDL_Rect& target) const;
  // Rows of one colour each (an opaque gradient's copy) filled under the tint.
  void FillRows(const std::vector<SDL_Color>& rows, const SDL_Rect& target, SDL_Color tint);
  // The copy with a translucent tint's colour multiplied in, the tint then left with its alpha
  // alone; the copy itself where that would not draw the same pixels.
  SDL_Texture* Baked(SDL_Texture* copy, SDL_Color& tint);

  SDL_Renderer* renderer_;
  SdlTextureFactory& factory_;
  std::function<SDL_Surface*()> screen_;
  int width_ = 0, height_ = 0;
  std::optional<SDL_Rect> clip_;
  bool recording_ = false, plain_ = false;
  int item_ = 0;
  std::vector<std::pair<int, SDL_Rect>> covers_;  // by item, in draw order
  std::vector<SDL_Rect> visible_, cut_, over_, blended_;
  int64_t frame_ = 0;
  std::map<CopyKey, Copy> copies_;
  SteadyRequests<CopyKey> asked_;  // scaled draws without a copy yet
  bool grouping_ = false, groupable_ = true;
  std::vector<Piece> pieces_;
  std::map<std::vector<int>, Copy> composites_;
  SteadyRequests<std::vector<int>> askedComposites_;
  // A cached copy's serial and the colour multiplied into it.
  using BakedKey = std::tuple<uint64_t, Uint8, Uint8, Uint8>;
  std::map<BakedKey, Copy> baked_;
  SteadyRequests<BakedKey> askedBaked_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int drawCalls_ = 0, lastDrawCalls_ = 0;
  std::optional<SdlAtlas> atlas_;
  bool atlasCleared_ = false;  // this frame, when it ran full
  SDL_Texture* batchTexture_ = nullptr;
  SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> batchVertices_;
  std::vector<int> batchIndices_;
};

}  // namespace engine
