#include "engine/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sdl/SoftwareBlend.h"

namespace engine {
namespace {

// Rounds 0..1 to 0..255, so 0.5 becomes 128. The test c > 0 also turns a NaN into 0.
Uint8 Channel(float c) { return c > 0 ? Uint8(std::lround(std::min(c, 1.f) * 255)) : 0; }

// A whole pixel; coordinates far off screen (or not numbers) are held where int arithmetic is safe.
int Pixel(float v) { return v > -1e7f ? int(std::lround(std::min(v, 1e7f))) : -10'000'000; }

SDL_Color SdlColor(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// True for scaling and moving without turning or mirroring. The tolerance grows with the scale: at
// a = 100 the term b may reach 0.001, at a = 0.01 just 0.0000001.
bool IsAxisAligned(const Affine& m) {
  constexpr float kEpsilon = 1e-5f;
  return std::abs(m.b) <= kEpsilon * std::abs(m.a) && std::abs(m.c) <= kEpsilon * std::abs(m.d) && m.a > 0 && m.d > 0;
}

// A colour under a tint, as a texture of that colour draws tinted.
SDL_Color Tinted(SDL_Color c, SDL_Color tint) {
  auto mod = [](Uint8 a, Uint8 b) { return Uint8(a * b / 255); };
  return {mod(c.r, tint.r), mod(c.g, tint.g), mod(c.b, tint.b), mod(c.a, tint.a)};
}

// SDL keeps these values on the texture until they are set again, so a draw must set them itself
// and not rely on the last one.
void Tint(SDL_Texture* texture, SDL_Color c) {
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
}

// A texture without recorded facts counts as not opaque: it is blended and hides nothing below it.
bool IsOpaque(SDL_Texture* texture) {
  const TextureFacts* facts = TextureFacts::Of(texture);
  return facts && facts->opaque;
}

// Blending only where something shows through.
void BlendFor(SDL_Texture* texture, Uint8 alpha) {
  // Both conditions are needed, since a translucent tint makes even an opaque texture show what
  // lies below.
  SDL_SetTextureBlendMode(texture, IsOpaque(texture) && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// The pixels of the part source of a texture scaled smoothly to width x height that sample only
// the texture's opaque part: those whose nearest texels on each side lie inside it.
SDL_Rect OpaqueWhenScaled(const SDL_Rect& opaque, const SDL_Rect& source, int width, int height) {
  if (opaque.w <= 0 || opaque.h <= 0 || source.w <= 0 || source.h <= 0) return {};
  auto range = [](int from, int length, int sourceFrom, int sourceLength, int size) {
    double scale = double(size) / sourceLength;
    int first = int(std::ceil((from - sourceFrom + 0.5) * scale - 0.5));
    int last = int(std::floor((from + length - sourceFrom - 0.5) * scale - 0.5));
    return std::pair{std::max(first, 0), std::min(last, size - 1)};
  };
  auto [x0, x1] = range(opaque.x, opaque.w, source.x, source.w, width);
  auto [y0, y1] = range(opaque.y, opaque.h, source.y, source.h, height);
  return x1 >= x0 && y1 >= y0 ? SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1} : SDL_Rect{};
}

// Where part (texture pixels) of a texture drawn unscaled from its part from onto the screen
// rectangle target lies on the screen.
SDL_Rect OnScreen(const SDL_Rect& part, const SDL_Rect& from, const SDL_Rect& target) {
  return {part.x - from.x + target.x, part.y - from.y + target.y, part.w, part.h};
}

// Calls f with each part of piece around inner, a rectangle inside it: the band above, the one
// below, and the sides between them.
template <typename F>
void Around(const SDL_Rect& piece, const SDL_Rect& inner, F f) {
  if (inner.y > piece.y) f(SDL_Rect{piece.x, piece.y, piece.w, inner.y - piece.y});
  if (inner.y + inner.h < piece.y + piece.h)
    f(SDL_Rect{piece.x, inner.y + inner.h, piece.w, piece.y + piece.h - inner.y - inner.h});
  if (inner.x > piece.x) f(SDL_Rect{piece.x, inner.y, inner.x - piece.x, inner.h});
  if (inner.x + inner.w < piece.x + piece.w)
    f(SDL_Rect{inner.x + inner.w, inner.y, piece.x + piece.w - inner.x - inner.w, inner.h});
}

// Splits pieces by hole: calls inside with each piece's part within it, and outside with each
// piece it misses and the bands of the others around their part within it.
template <typename Inside, typename Outside>
void Split(const std::vector<SDL_Rect>& pieces, const SDL_Rect& hole, Inside inside, Outside outside) {
  for (const SDL_Rect& piece : pieces) {
    SDL_Rect inner;
    if (!SDL_IntersectRect(&piece, &hole, &inner)) {
      outside(piece);
      continue;
    }
    inside(inner);
    Around(piece, inner, outside);
  }
}

// Larger copies than this are not worth their memory; they draw directly.
constexpr int64_t kMaxCopyPixels = 4096 * 4096;
constexpr int64_t kMaxCompositePixels = 200 * 200;
// A tinted copy is of the whole texture, however little of it is drawn.
constexpr int64_t kMaxBakedPixels = 200 * 200;
// On a GPU, what is drawn opaque over at least this many pixels is drawn unblended, in a batch of
// its own, and covers smaller than this leave what lies beneath them whole.
constexpr int64_t kLeastUnblendedPixels = 128 * 128;
constexpr int64_t kLeastCutPixels = 64 * 64;

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, SdlTextureFactory& factory) : renderer_(renderer), factory_(factory) {
  SDL_RendererInfo info;
  if (!factory.Software() && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE))
    atlas_.emplace(renderer);
}

// Starts the pass that gathers covers and draws nothing. The drawing pass must walk the same items
// under the same item_ numbers, or Visible would cut away areas that nothing paints later.
void SdlPainter::Record() {
  SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  recording_ = true;
  covers_.clear();
  clip_.reset();
  item_ = 0;
}

void SdlPainter::Begin(Color background) {
  recording_ = false;
  SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_.reset();
  item_ = 0;
  bool covered = std::any_of(covers_.begin(), covers_.end(), [this](const auto& cover) {
    const SDL_Rect& r = cover.second;
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= width_ && r.y + r.h >= height_;
  });
  if (covered && !plain_) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_Color c = SdlColor(background);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  ++drawCalls_;
}

// Notes that the current item paints this area opaquely. The area is cut to the screen and the
// clip, because what the clip holds back hides nothing; an empty remainder is not stored.
void SdlPainter::AddCover(const SDL_Rect& target) {
  if (plain_) return;
  SDL_Rect bounds{0, 0, width_, height_}, covered;
  if (clip_ && !SDL_IntersectRect(&bounds, &*clip_, &bounds)) return;
  if (SDL_IntersectRect(&target, &bounds, &covered)) covers_.emplace_back(item_, covered);
}

const std::vector<SDL_Rect>& SdlPainter::Visible(const SDL_Rect& target) {
  visible_.assign(1, target);
  // On a GPU what later opaque items cover they draw over anyway: a quad too small to gain from
  // leaving it out is drawn whole, without looking for them.
  if (atlas_ && int64_t(target.w) * target.h < kLeastCutPixels) return visible_;
  auto later = std::upper_bound(covers_.begin(), covers_.end(), item_,
                                [](int item, const auto& cover) { return item < cover.first; });
  // A GPU takes the largest covers first, leaves out those too small to pay for the triangles
  // they add, and stops cutting where the pieces would be too many. On SDL's software renderer
  // each piece is a call of its own, and the target is drawn whole where they would be too many.
  over_.clear();
  for (; later != covers_.end(); ++later)
    if (SDL_Rect both;
        SDL_IntersectRect(&target, &later->second, &both) && (!atlas_ || int64_t(both.w) * both.h >= kLeastCutPixels))
      over_.push_back(both);
  if (atlas_)
    std::stable_sort(over_.begin(), over_.end(),
                     [](const SDL_Rect& a, const SDL_Rect& b) { return int64_t(a.w) * a.h > int64_t(b.w) * b.h; });
  const size_t kMostPieces = atlas_ ? 64 : 32;
  for (const SDL_Rect& c : over_) {
    cut_.clear();
    Split(
        visible_, c, [](const SDL_Rect&) {}, [this](const SDL_Rect& band) { cut_.push_back(band); });
    if (cut_.size() > kMostPieces) {
      if (!atlas_) visible_.assign(1, target);
      return visible_;
    }
    visible_.swap(cut_);
    if (visible_.empty()) break;
  }
  return visible_;
}

void SdlPainter::End() {
  Flush();
  lastDrawCalls_ = drawCalls_;
  drawCalls_ = 0;
  atlasCleared_ = false;
  if (atlas_) atlas_->EndFrame();
  ++frame_;
  std::erase_if(copies_, [this](const auto& entry) { return frame_ - entry.second.lastDrawn > kKeepFrames; });
  asked_.Forget(frame_);
  std::erase_if(composites_, [this](const auto& entry) { return frame_ - entry.second.lastDrawn > kKeepFrames; });
  askedComposites_.Forget(frame_);
  std::erase_if(baked_, [this](const auto& entry) { return frame_ - entry.second.lastDrawn > kKeepFrames; });
  askedBaked_.Forget(frame_);
}

size_t SdlPainter::CachedBytes() const {
  size_t bytes = 0;
  for (const auto& [key, copy] : copies_)
    bytes += copy.texture ? size_t(std::get<5>(key)) * std::get<6>(key) * 4 : copy.rows.size() * sizeof(SDL_Color);
  for (const auto& [key, copy] : composites_) bytes += size_t(key[1]) * key[2] * 4;
  for (const auto& [key, copy] : baked_) {
    int w = 0, h = 0;
    SDL_QueryTexture(copy.texture.get(), nullptr, nullptr, &w, &h);
    bytes += size_t(w) * h * 4;
  }
  return bytes + (atlas_ ? atlas_->Bytes() : 0);
}

// SDL draws a texture with alpha under a translucent tint of colour through its generic blitter,
// which multiplies the colour in pixel by pixel. A copy with the colour multiplied in once by that
// same blitter, drawn under the tint's alpha alone, goes through that blitter minus the one step:
// the same pixels for less work. Under an opaque tint, or from a texture without alpha, SDL picks
// blitters of other rounding, so those are drawn as they are.
SDL_Texture* SdlPainter::Baked(SDL_Texture* copy, SDL_Color& tint) {
  const TextureFacts* facts = TextureFacts::Of(copy);
  bool white = tint.r == 255 && tint.g == 255 && tint.b == 255;
  Uint32 format = 0;
  int w = 0, h = 0;
  if (!facts || white || tint.a == 255 || SDL_QueryTexture(copy, &format, nullptr, &w, &h) != 0 ||
      !SDL_ISPIXELFORMAT_ALPHA(format) || int64_t(w) * h > kMaxBakedPixels)
    return copy;
  // Alpha is not in the key, so a fade of alpha alone keeps using one baked copy.
  BakedKey key{facts->serial, tint.r, tint.g, tint.b};
  auto it = baked_.find(key);
  if (it == baked_.end()) {
    // A tint that changes every frame (a fade of colour) draws directly.
    if (!askedBaked_.Steady(key, frame_)) return copy;
    TexturePtr baked = factory_.Target(copy, w, h);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (!baked || SDL_SetRenderTarget(renderer_, baked.get()) != 0) return copy;
    // With alpha at 255 and blending off, the target receives the coloured pixels with the
    // texture's own alpha untouched.
    Tint(copy, {tint.r, tint.g, tint.b, 255});
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, copy, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, previous);
    // The empty buffer makes MakeReadable read the pixels back from the texture itself.
    MakeReadable(baked, {});
    it = baked_.emplace(key, Copy{std::move(baked), {}, frame_}).first;
  }
  it->second.lastDrawn = frame_;
  // The caller's tint is changed in place: the colour is in the copy now, and applying it again
  // would darken the picture.
  tint = {255, 255, 255, tint.a};
  return it->second.texture.get();
}

void SdlPainter::Clip(const std::optional<Rect>& screen) {
  if (!recording_) Flush();  // what is batched was drawn under the clip before
  if (!screen) {
    if (!recording_) SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    return;
  }
  int x0 = Pixel(std::floor(screen->min.x)), x1 = Pixel(std::ceil(screen->max.x));
  int y0 = Pixel(std::floor(height_ - screen->max.y)), y1 = Pixel(std::ceil(height_ - screen->min.y));
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  if (!recording_) SDL_RenderSetClipRect(renderer_, &r);
  clip_ = r;
}

bool SdlPainter::ClipKeepsSampling(const SDL_Rect& target) const {
  // A GPU clips what it has sampled. SDL's software renderer cuts the source of a copy cut by the
  // clip instead, and samples what is left of it otherwise than it samples the whole.
  return atlas_ || !clip_ ||
         (target.x >= clip_->x && target.y >= clip_->y && target.x + target.w <= clip_->x + clip_->w &&
          target.y + target.h <= clip_->y + clip_->h);
}

void SdlPainter::FillRect(const SDL_Rect& target, SDL_Color c) {
  if (recording_) {
    if (c.a == 255) AddCover(target);
    return;
  }
  if (atlas_ && !plain_) return BatchQuad(nullptr, {}, target, c);
  const std::vector<SDL_Rect>& pieces = Visible(target);
  if (pieces.empty() || (c.a < 255 && BlendOnScreen(pieces, c))) return;
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 && !plain_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRects(renderer_, pieces.data(), int(pieces.size()));
  ++drawCalls_;
}

// Hands out the screen's own surface for blending in place and sets bounds to the area that may be
// changed. Null leaves the drawing to SDL: in plain mode, without a screen surface, while a
// texture is the render target, or when the sizes differ. Use bounds only when the result is not
// null.
SDL_Surface* SdlPainter::OwnBlendingSurface(SDL_Rect& bounds) {
  if (plain_ || !screen_ || SDL_GetRenderTarget(renderer_)) return nullptr;
  SDL_RenderFlush(renderer_);  // what came before lands first
  SDL_Surface* surface = screen_();
  // A surface of another size than the renderer's output (points rather than pixels) is left to SDL.
  if (!surface || surface->w != width_ || surface->h != height_) return nullptr;
  bounds = {0, 0, width_, height_};
  // A clip that leaves nothing gives empty bounds, not null, so the caller draws nothing and still
  // counts the work as done.
  if (clip_ && !SDL_IntersectRect(&bounds, &*clip_, &bounds)) bounds = {};
  return surface;
}

// False tells FillRect that nothing was drawn, so it can give the same pieces to SDL without
// blending them twice.
bool SdlPainter::BlendOnScreen(const std::vector<SDL_Rect>& pieces, SDL_Color c) {
  SDL_Rect bounds;
  SDL_Surface* surface = OwnBlendingSurface(bounds);
  if (!surface) return false;
  for (const SDL_Rect& piece : pieces) {
    SDL_Rect part;
    // The layout is the same for every piece: a refusal comes at the first, before any is drawn.
    if (SDL_IntersectRect(&piece, &bounds, &part) && !BlendFill(surface, part, c)) return false;
  }
  return true;
}

// Turns a local rectangle into whole pixels, or gives nothing if it is turned or mirrored. Edges
// are rounded one by one and the size is their difference, so neighbours that share an edge meet
// without a gap: edges at 10.4, 20.6 and 30.5 give 10 to 21 and 21 to 31.
std::optional<SDL_Rect> SdlPainter::Target(const Affine& world, const Rect& local) const {
  if (!IsAxisAligned(world)) return std::nullopt;
  SDL_FPoint lowerLeft = ToSdl(world.Apply(local.min)), upperRight = ToSdl(world.Apply(local.max));
  int x0 = Pixel(lowerLeft.x), x1 = Pixel(upperRight.x);
  int y0 = Pixel(upperRight.y), y1 = Pixel(lowerLeft.y);
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

std::optional<SDL_Rect> SdlPainter::CopyTarget(const Affine& world, const Rect& local) const {
  std::optional<SDL_Rect> target = Target(world, local);
  if (plain_ || !target || target->w <= 0 || target->h <= 0 || int64_t(target->w) * target->h > kMaxCopyPixels ||
      !ClipKeepsSampling(*target) || (atlas_ && !SdlAtlas::Fits(target->w, target->h)))
    return std::nullopt;
  return target;
}

TexturePtr SdlPainter::ScaleOnce(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                                 std::vector<uint8_t>* readBack) {
  const TextureFacts* facts = TextureFacts::Of(texture);
  TexturePtr copy = factory_.Target(texture, width, height);
  if (!facts || !copy) return nullptr;
  // The copy holds exactly what a direct draw would scale and then blend: scaled with blending
  // off into a transparent texture.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, copy.get()) != 0) return nullptr;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  Tint(texture, {255, 255, 255, 255});
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_Rect whole{0, 0, width, height};
  SDL_RenderCopy(renderer_, texture, &source, &whole);
  if (atlas_) {
    // A GPU stalls to read back: what comes out opaque follows from what is opaque in the texture.
    SDL_SetRenderTarget(renderer_, previous);
    if (!facts->opaque)
      TextureFacts::Of(copy.get())->opaquePart = OpaqueWhenScaled(facts->opaquePart, source, width, height);
    return copy;
  }
  // Read back once: what came out opaque.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) == 0;
  SDL_SetRenderTarget(renderer_, previous);
  if (!read) pixels.clear();
  if (read && !facts->opaque)
    TextureFacts::Of(copy.get())->opaquePart = TextureFacts::FindOpaquePart(pixels.data(), width, height, width * 4);
  MakeReadable(copy, pixels);
  if (readBack) readBack->swap(pixels);
  return copy;
}

// Swaps a render target for a streaming texture with the same pixels, the kind BlendCopyOnScreen
// can lock. The pixels come from rgba if its size fits, otherwise they are read from the copy.
// Without a screen surface, or on a failure, the copy stays as it was and is still drawn by SDL.
void SdlPainter::MakeReadable(TexturePtr& copy, const std::vector<uint8_t>& rgba) {
  Uint32 format = 0;
  int w = 0, h = 0;
  if (!screen_ || !copy || SDL_QueryTexture(copy.get(), &format, nullptr, &w, &h) != 0 ||
      (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888))
    return;
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  bool ready = false;
  if (rgba.size() == pixels.size()) {
    ready = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, format, pixels.data(), w * 4) == 0;
  } else {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    ready = SDL_SetRenderTarget(renderer_, copy.get()) == 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, format, pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, previous);
  }
  if (!ready) return;
  if (TexturePtr readable = factory_.Streaming(copy.get(), pixels.data(), w * 4)) copy = std::move(readable);
}

// Blends a part of a streaming texture onto the screen surface; part and piece have the same size.
// True also when the clip leaves nothing of the piece, as there is then nothing left to do. False
// makes the caller draw it through SDL.
bool SdlPainter::BlendCopyOnScreen(SDL_Texture* texture, const SDL_Rect& part, const SDL_Rect& piece, SDL_Color tint) {
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING || part.x < 0 ||
      part.y < 0 || part.x + part.w > w || part.y + part.h > h)
    return false;
  SDL_Rect bounds, at;
  SDL_Surface* surface = OwnBlendingSurface(bounds);
  if (!surface) return false;
  if (!SDL_IntersectRect(&piece, &bounds, &at)) return true;
  // Moves the source by as much as the clip cut off: a piece at x = 10 that is cut to start at 15
  // reads from 5 pixels further into part.
  SDL_Rect from{part.x + at.x - piece.x, part.y + at.y - piece.y, at.w, at.h};
  // A software renderer's streaming texture lends its own pixels.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, &from, &pixels, &pitch) != 0) return false;
  bool drawn = BlendCopy(surface, at, static_cast<const uint8_t*>(pixels), pitch, format, tint);
  SDL_UnlockTexture(texture);
  return drawn;
}

const SdlPainter::Copy* SdlPainter::ScaledCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target) {
  const TextureFacts* facts = TextureFacts::Of(texture);
  if (!facts || int64_t(target.w) * target.h > kMaxCopyPixels || !ClipKeepsSampling(target)) return nullptr;
  // On a GPU a copy is drawn from the atlas, and must fit it; an opaque gradient of rows (the
  // background) is copied one pixel wide instead, to be drawn stretched sideways from its own
  // texture, sampling the nearest pixel.
  bool column = atlas_ && facts->opaque && facts->rowsUniform;
  if (atlas_ && !column && !SdlAtlas::Fits(target.w, target.h)) return nullptr;
  CopyKey key{facts->serial, source.x, source.y, source.w, source.h, target.w, target.h};
  if (auto it = copies_.find(key); it != copies_.end()) {
    it->second.lastDrawn = frame_;
    return &it->second;
  }
  // Sizes that change every frame (a pop-in, a flight) draw directly rather than make copies.
  if (!asked_.Steady(key, frame_)) return nullptr;
  std::vector<uint8_t> pixels;
  Copy made{ScaleOnce(texture, source, column ? 1 : target.w, target.h, &pixels), {}, frame_};
  if (!made.texture) return nullptr;
  // An opaque copy whose every row is of one colour (the background's gradient) needs no pixels
  // kept at all.
  if (!pixels.empty() && facts->opaque) {
    bool rows = true;
    for (int y = 0; y < target.h && rows; ++y) {
      const uint8_t* row = &pixels[size_t(y) * target.w * 4];
      for (int x = 1; x < target.w && rows; ++x) rows = std::memcmp(row, row + x * 4, 3) == 0;
      if (rows) made.rows.push_back({row[0], row[1], row[2], 255});
    }
    if (rows) {
      made.texture.reset();
    } else {
      made.rows.clear();
    }
  }
  return &copies_.emplace(key, std::move(made)).first->second;
}

void SdlPainter::CopyTexture(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target, SDL_Color tint) {
  if (plain_) {
    if (recording_) return;
    Tint(texture, tint);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, texture, &source, &target);
    ++drawCalls_;
    return;
  }
  if (const TextureFacts* facts = TextureFacts::Of(texture)) {
    // One colour, stretched or not, is a filled rectangle of that colour under the tint.
    auto fill = [&](SDL_Color c) { FillRect(target, Tinted(c, tint)); };
    if (facts->uniform) return fill(facts->colour);
    const SDL_Rect& part = facts->uniformPart;
    if (part.w > 0 && source.x >= part.x && source.y >= part.y && source.x + source.w <= part.x + part.w &&
        source.y + source.h <= part.y + part.h)
      return fill(facts->partColour);
  }
  bool scaled = source.w != target.w || source.h != target.h;
  if (recording_) {
    if (tint.a < 255) return;
    if (IsOpaque(texture)) return AddCover(target);
    // What is drawn unscaled (or from a copy made already) hides its opaque part.
    SDL_Texture* from = scaled ? ExistingCopy(texture, source, target) : texture;
    if (const TextureFacts* facts = TextureFacts::Of(from); facts && facts->opaquePart.w > 0) {
      SDL_Rect origin = scaled ? SDL_Rect{0, 0, target.w, target.h} : source, covered;
      SDL_Rect part = OnScreen(facts->opaquePart, origin, target);
      if (SDL_IntersectRect(&part, &target, &covered)) AddCover(covered);
    }
    return;
  }
  SDL_Rect from = source;
  if (atlas_) {
    const Copy* copy = scaled ? ScaledCopy(texture, source, target) : nullptr;
    if (!copy || !copy->texture) return BatchQuad(texture, source, target, tint);
    int width = 0, height = 0;
    SDL_QueryTexture(copy->texture.get(), nullptr, nullptr, &width, &height);
    return BatchQuad(copy->texture.get(), {0, 0, width, height}, target, tint);
  }
  if (scaled) {
    const Copy* copy = ScaledCopy(texture, source, target);
    if (copy && !copy->texture) return FillRows(copy->rows, target, tint);
    if (!copy || !copy->texture) {
      Tint(texture, tint);
      BlendFor(texture, tint.a);
      SDL_RenderCopy(renderer_, texture, &source, &target);
      ++drawCalls_;
      return;
    }
    texture = copy->texture.get();
    from = {0, 0, target.w, target.h};
  }
  texture = Baked(texture, tint);
  DrawUnscaled(texture, from, target, tint);
}

// Unscaled, each pixel is its own: only the parts left uncovered are copied, and the opaque
// part without blending.
void SdlPainter::DrawUnscaled(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& target, SDL_Color tint) {
  Tint(texture, tint);
  SDL_Rect opaque{};
  if (const TextureFacts* facts = TextureFacts::Of(texture); facts && tint.a == 255)
    opaque = OnScreen(facts->opaquePart, from, target);
  bool modulated = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
  auto copy = [&](const SDL_Rect& piece, bool blend) {
    SDL_Rect part{from.x + piece.x - target.x, from.y + piece.y - target.y, piece.w, piece.h};
    if (blend && modulated && BlendCopyOnScreen(texture, part, piece, tint)) return;
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, texture, &part, &piece);
    ++drawCalls_;
  };
  bool seeThrough = !IsOpaque(texture) || tint.a < 255;
  for (const SDL_Rect& piece : Visible(target)) {
    SDL_Rect inner;
    if (!seeThrough || opaque.w <= 0 || !SDL_IntersectRect(&piece, &opaque, &inner)) {
      copy(piece, seeThrough);
      continue;
    }
    copy(inner, false);
    Around(piece, inner, [&](const SDL_Rect& band) { copy(band, true); });
  }
}

void SdlPainter::BeginPieces() {
  grouping_ = !recording_ && !plain_ && !atlas_;
  groupable_ = true;
  pieces_.clear();
}

// Draws the collected pieces as one composite or, if that is refused, one by one in their order. A
// turned piece was already drawn by Quad and rules the composite out.
void SdlPainter::EndPieces() {
  if (!grouping_) return;
  grouping_ = false;
  if (groupable_ && !pieces_.empty() && DrawComposite()) return;
  for (const Piece& p : pieces_) CopyTexture(p.texture, p.source, p.target, p.tint);
}

bool SdlPainter::DrawComposite() {
  SDL_Texture* texture = pieces_[0].texture;
  const TextureFacts* facts = TextureFacts::Of(texture);
  if (!facts) return false;
  SDL_Rect bounds = pieces_[0].target;
  for (const Piece& p : pieces_) {
    if (p.texture != texture || std::memcmp(&p.tint, &pieces_[0].tint, sizeof p.tint) != 0) return false;
    SDL_UnionRect(&bounds, &p.target, &bounds);
  }
  // Small panels (tiles, slots, buttons) gain by one draw instead of nine; a large one draws its
  // middle as a fill, cheaper than copying it.
  if (int64_t(bounds.w) * bounds.h > kMaxCompositePixels || !ClipKeepsSampling(bounds)) return false;
  std::vector<int> key{int(facts->serial), bounds.w, bounds.h, int(facts->serial >> 32)};
  for (const Piece& p : pieces_)
    key.insert(key.end(), {p.source.x, p.source.y, p.source.w, p.source.h, p.target.x - bounds.x, p.target.y - bounds.y,
                           p.target.w, p.target.h});
  auto it = composites_.find(key);
  if (it == composites_.end()) {
    if (!askedComposites_.Steady(key, frame_)) return false;
    TexturePtr copy = factory_.Target(texture, bounds.w, bounds.h);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (!copy || SDL_SetRenderTarget(renderer_, copy.get()) != 0) return false;
    // Each piece as a direct draw would scale it, blending off, into a transparent texture.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    Tint(texture, {255, 255, 255, 255});
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const SDL_Rect& part = facts->uniformPart;
    for (const Piece& p : pieces_) {
      SDL_Rect at{p.target.x - bounds.x, p.target.y - bounds.y, p.target.w, p.target.h};
      bool uniform = part.w > 0 && p.source.x >= part.x && p.source.y >= part.y &&
                     p.source.x + p.source.w <= part.x + part.w && p.source.y + p.source.h <= part.y + part.h;
      if (uniform) {
        const SDL_Color& c = facts->partColour;
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &at);
      } else {
        SDL_RenderCopy(renderer_, texture, &p.source, &at);
      }
    }
    std::vector<uint8_t> pixels(size_t(bounds.w) * bounds.h * 4);
    bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), bounds.w * 4) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (!read) pixels.clear();
    if (read && !facts->opaque)
      TextureFacts::Of(copy.get())->opaquePart =
          TextureFacts::FindOpaquePart(pixels.data(), bounds.w, bounds.h, bounds.w * 4);
    MakeReadable(copy, pixels);
    it = composites_.emplace(std::move(key), Copy{std::move(copy), {}, frame_}).first;
  }
  it->second.lastDrawn = frame_;
  SDL_Color tint = pieces_[0].tint;
  DrawUnscaled(Baked(it->second.texture.get(), tint), {0, 0, bounds.w, bounds.h}, bounds, tint);
  return true;
}

void SdlPainter::FillRows(const std::vector<SDL_Color>& rows, const SDL_Rect& target, SDL_Color tint) {
  std::vector<SDL_Rect> pieces = Visible(target), run;
  // Each run of rows of one colour is one call, with its strip of every uncovered piece.
  for (int y = target.y; y < target.y + target.h;) {
    const SDL_Color& c = rows[size_t(y - target.y)];
    int end = y + 1;
    while (end < target.y + target.h && std::memcmp(&rows[size_t(end - target.y)], &c, sizeof c) == 0) ++end;
    run.clear();
    for (const SDL_Rect& piece : pieces) {
      int top = std::max(y, piece.y), bottom = std::min(end, piece.y + piece.h);
      if (top < bottom) run.push_back({piece.x, top, piece.w, bottom - top});
    }
    SDL_Color shade = Tinted(c, tint);
    y = end;
    if (run.empty() || (shade.a < 255 && BlendOnScreen(run, shade))) continue;
    SDL_SetRenderDrawBlendMode(renderer_, shade.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, shade.r, shade.g, shade.b, shade.a);
    SDL_RenderFillRects(renderer_, run.data(), int(run.size()));
    ++drawCalls_;
  }
}

SDL_Texture* SdlPainter::ExistingCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target) const {
  const TextureFacts* facts = TextureFacts::Of(texture);
  if (!facts || !ClipKeepsSampling(target)) return nullptr;
  auto it = copies_.find(CopyKey{facts->serial, source.x, source.y, source.w, source.h, target.w, target.h});
  return it == copies_.end() ? nullptr : it->second.texture.get();  // null for rows too: those are opaque
}

// Decides how a rectangle is drawn. Upright ones are rounded to whole pixels and become a fill, a
// texture copy or a member of the open group; turned or mirrored ones go to Fan with exact
// corners. A colour whose alpha rounds to 0 is dropped at once.
void SdlPainter::Quad(SDL_Texture* texture, const SDL_Rect& source, const Affine& world, const Rect& local,
                      Color color) {
  SDL_Color tint = SdlColor(color);
  if (tint.a == 0) return;
  if (std::optional<SDL_Rect> axisAligned = Target(world, local)) {
    const SDL_Rect& target = *axisAligned;
    if (target.w <= 0 || target.h <= 0) return;
    if (!texture) return FillRect(target, tint);
    if (source.w <= 0 || source.h <= 0) return;
    if (grouping_) return pieces_.push_back({texture, source, target, tint});
    return CopyTexture(texture, source, target, tint);
  }
  groupable_ = false;  // turned: drawn piece by piece
  // Without a texture the size stays 1, which keeps the divisions below defined.
  int width = 1, height = 1;
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  float u0 = float(source.x) / width, u1 = float(source.x + source.w) / width;
  float v0 = float(source.y) / height, v1 = float(source.y + source.h) / height;
  const Vec2 corners[] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
  // The lower corners take v1, because texture rows run down while local y runs up.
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
    // SDL refuses the whole call for a coordinate a rounding step outside the texture.
    SDL_FPoint at{std::clamp(uv[i].x, 0.f, 1.f), std::clamp(uv[i].y, 0.f, 1.f)};
    vertices_.push_back({ToSdl(world.Apply(local[i])), tint, at});
    if (i >= 2) indices_.insert(indices_.end(), {0, int(i) - 1, int(i)});
  }
  Geometry(texture);
}

// Draws a texture at its own pixel size, so CopyTexture takes the unscaled way. The position is
// rounded to whole pixels.
void SdlPainter::Blit(SDL_Texture* texture, Vec2 topLeft, Color color) {
  SDL_Color tint = SdlColor(color);
  if (!texture || tint.a == 0) return;
  SDL_FPoint at = ToSdl(topLeft);
  SDL_Rect target{Pixel(at.x), Pixel(at.y), 0, 0};
  SDL_QueryTexture(texture, nullptr, nullptr, &target.w, &target.h);
  CopyTexture(texture, {0, 0, target.w, target.h}, target, tint);
}

// Adds a rectangle as four corners and two triangles that wait for DrawBatch. Indices count from
// the vertices already there: the second rectangle has corners 4 to 7 and the triangles (4, 5, 6)
// and (6, 7, 4).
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
  if (recording_) {
    vertices_.clear();
    indices_.clear();
    return;
  }
  if (atlas_ && !plain_) {
    // Turned, skewed or scaled: from the texture itself, sampled smoothly.
    SdlAtlas::Region region = texture ? Own(texture) : DrawnFrom(nullptr);
    if (!texture)
      for (SDL_Vertex& v : vertices_) v.tex_coord = {0.5f, 0.5f};
    Batch(region, SDL_BLENDMODE_BLEND, vertices_, indices_);
    vertices_.clear();
    indices_.clear();
    return;
  }
  bool seeThrough = texture && !IsOpaque(texture);
  for (const SDL_Vertex& v : vertices_) seeThrough = seeThrough || v.color.a < 255;
  SDL_BlendMode blend = seeThrough || plain_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  if (texture) {
    Tint(texture, {255, 255, 255, 255});  // the vertices carry the tint
    SDL_SetTextureBlendMode(texture, blend);
  }
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    ++drawCalls_;
  }
  vertices_.clear();
  indices_.clear();
}

SdlAtlas::Region SdlPainter::DrawnFrom(SDL_Texture* texture) {
  std::optional<SdlAtlas::Region> region = texture ? atlas_->Place(texture) : atlas_->White();
  if (!region && !atlasCleared_ && (!texture || SdlAtlas::Takes(texture))) {
    // Full of what earlier frames drew: it starts again, once a frame at most.
    Flush();
    atlas_->Clear();
    atlasCleared_ = true;
    region = texture ? atlas_->Place(texture) : atlas_->White();
  }
  return region ? *region : Own(texture);
}

SdlAtlas::Region SdlPainter::Own(SDL_Texture* texture) {
  SdlAtlas::Region own{texture, {}};
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &own.at.w, &own.at.h);
  return own;
}

void SdlPainter::BatchQuad(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target, SDL_Color tint) {
  // What the clip or the screen's edge hides (another page of a scroll view) costs a GPU its
  // vertices and their setup all the same.
  SDL_Rect bounds = clip_.value_or(SDL_Rect{0, 0, width_, height_});
  if (!SDL_HasIntersection(&target, &bounds)) return;
  static constexpr int kQuad[] = {0, 1, 2, 2, 3, 0};
  bool exact = source.w == target.w && source.h == target.h;
  // The atlas's pages are drawn from at their textures' own sizes only; what is drawn scaled (a
  // size that changes from frame to frame, the background's column) from its own texture, sampled
  // as that has it.
  SdlAtlas::Region region = exact || !texture ? DrawnFrom(texture) : Own(texture);
  // Texture fractions per screen pixel; plain colour samples the middle of the white block.
  float width = std::max(region.at.w, 1), height = std::max(region.at.h, 1);
  float du = texture ? source.w / width / target.w : 0, dv = texture ? source.h / height / target.h : 0;
  float u = texture ? source.x / width : 0.5f, v = texture ? source.y / height : 0.5f;
  auto batch = [&](const SDL_Rect& piece, SDL_BlendMode blend) {
    float x0 = float(piece.x), x1 = float(piece.x + piece.w), y0 = float(piece.y), y1 = float(piece.y + piece.h);
    float u0 = u + (piece.x - target.x) * du, u1 = u0 + piece.w * du;
    float v0 = v + (piece.y - target.y) * dv, v1 = v0 + piece.h * dv;
    SDL_Vertex quad[] = {
        {{x0, y0}, tint, {u0, v0}}, {{x1, y0}, tint, {u1, v0}}, {{x1, y1}, tint, {u1, v1}}, {{x0, y1}, tint, {u0, v1}}};
    Batch(region, blend, quad, kQuad);
  };
  // The part drawn opaque: the whole, or a picture's inside its rounded corners.
  SDL_Rect solid{};
  const TextureFacts* facts = TextureFacts::Of(texture);
  if (tint.a == 255 && (!texture || IsOpaque(texture)))
    solid = target;
  else if (tint.a == 255 && exact && facts && facts->opaquePart.w > 0)
    solid = OnScreen(facts->opaquePart, source, target);
  // A GPU rasteriser that knows a large part opaque need not read what lies beneath it; a small
  // one stays in the blended batch rather than break it. The pieces do not overlap: the opaque
  // ones go first, for one change of blending each way at most.
  const std::vector<SDL_Rect>& pieces = Visible(target);
  int64_t opaque = 0;
  for (const SDL_Rect& piece : pieces)
    if (SDL_Rect inner; SDL_IntersectRect(&piece, &solid, &inner)) opaque += int64_t(inner.w) * inner.h;
  if (opaque < kLeastUnblendedPixels) {
    for (const SDL_Rect& piece : pieces) batch(piece, SDL_BLENDMODE_BLEND);
    return;
  }
  blended_.clear();
  Split(
      pieces, solid, [&](const SDL_Rect& inner) { batch(inner, SDL_BLENDMODE_NONE); },
      [this](const SDL_Rect& band) { blended_.push_back(band); });
  for (const SDL_Rect& piece : blended_) batch(piece, SDL_BLENDMODE_BLEND);
}

void SdlPainter::Batch(const SdlAtlas::Region& region, SDL_BlendMode blend, std::span<SDL_Vertex> vertices,
                       std::span<const int> indices) {
  if (!batchVertices_.empty() && (region.page != batchTexture_ || blend != batchBlend_)) Flush();
  batchTexture_ = region.page;
  batchBlend_ = blend;
  int pageWidth = 1, pageHeight = 1;
  if (region.page) SDL_QueryTexture(region.page, nullptr, nullptr, &pageWidth, &pageHeight);
  int first = int(batchVertices_.size());
  // SDL refuses the whole call for a coordinate a rounding step past the texture.
  auto inside = [](float fraction) { return std::clamp(fraction, 0.f, 1.f); };
  for (SDL_Vertex v : vertices) {
    v.tex_coord = {inside((region.at.x + v.tex_coord.x * region.at.w) / float(pageWidth)),
                   inside((region.at.y + v.tex_coord.y * region.at.h) / float(pageHeight))};
    batchVertices_.push_back(v);
  }
  for (int i : indices) batchIndices_.push_back(first + i);
}

void SdlPainter::Flush() {
  if (batchIndices_.empty()) return;
  // Blending what is opaque draws what not blending it does.
  SDL_SetRenderDrawBlendMode(renderer_, batchBlend_);
  if (batchTexture_) {
    Tint(batchTexture_, {255, 255, 255, 255});
    SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
  }
  SDL_RenderGeometry(renderer_, batchTexture_, batchVertices_.data(), int(batchVertices_.size()), batchIndices_.data(),
                     int(batchIndices_.size()));
  ++drawCalls_;
  batchVertices_.clear();
  batchIndices_.clear();
}

}  // namespace engine
