/*
 * Turns decoded pictures and SDL surfaces into textures, each with a heap-made TextureFacts hung
 * on it as user data. Pixels are examined on the CPU before the upload, since what is found there
 * picks the texture's format and blend mode. FromPicture and FromSurface both end in Finish, which
 * reports a failure or numbers and counts the texture; Target and Streaming set theirs up
 * themselves, after a texture that exists already. The constructor settles the opaque format and
 * the software flag that later pictures depend on.
 */
#include "engine/sdl/SdlTextureFactory.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr Uint32 kTranslucentFormat = SDL_PIXELFORMAT_RGBA32;

// The counter is shared by all factories and atomic, so no two textures get the same number, even
// across threads. It is raised before it is returned: the first serial is 1, never 0.
uint64_t NextSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

// Opaque, uniform and of uniform rows, from straight RGBA bytes.
TextureFacts Examine(const uint8_t* rgba, int width, int height) {
  size_t pixels = size_t(width) * height;
  TextureFacts facts{.opaque = true, .uniform = true, .rowsUniform = true};
  // Stops once all three facts are disproved; an opaque picture is read to its last pixel.
  for (size_t i = 0; i < pixels && (facts.opaque || facts.uniform || facts.rowsUniform); ++i) {
    const uint8_t* p = rgba + i * 4;
    facts.opaque = facts.opaque && p[3] == 255;
    facts.uniform = facts.uniform && std::memcmp(p, rgba, 4) == 0;
    // i - i % width is the first pixel of i's row: at width 4, pixel 6 is compared with pixel 4.
    facts.rowsUniform = facts.rowsUniform && std::memcmp(p, rgba + (i - i % width) * 4, 4) == 0;
  }
  // An empty picture leaves the facts true but has no first pixel to read a colour from.
  if (facts.uniform && pixels > 0) facts.colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return facts;
}

bool Supports(const SDL_RendererInfo& info, Uint32 format) {
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == format) return true;
  return false;
}

}  // namespace

// Finds the largest fully opaque rectangle that is inset equally from all four sides, or an empty
// one. Looking only at runs through the middle column is enough, as every such rectangle contains
// that column. In a 10 x 10 picture with just its corner pixels clear, row 0 runs from 1 to 8, so
// inset 0 fails; inset 1 leaves out rows 0 and 9 and gives {1, 1, 8, 8}.
SDL_Rect TextureFacts::FindOpaquePart(const uint8_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return {};
  auto opaque = [&](int x, int y) { return pixels[size_t(y) * pitch + size_t(x) * 4 + 3] == 255; };
  // Each row's run of full alpha through the middle column; the inset grows until every row
  // of the rectangle holds it.
  std::vector<std::pair<int, int>> runs(height, {width, -1});
  int middle = width / 2;
  for (int y = 0; y < height; ++y) {
    // A row that is clear in the middle keeps {width, -1}, which no inset can satisfy.
    if (!opaque(middle, y)) continue;
    int left = middle, right = middle;
    while (left > 0 && opaque(left - 1, y)) --left;
    while (right + 1 < width && opaque(right + 1, y)) ++right;
    runs[y] = {left, right};
  }
  for (int inset = 0; 2 * inset < std::min(width, height); ++inset) {
    bool holds = true;
    for (int y = inset; y < height - inset && holds; ++y)
      holds = runs[y].first <= inset && runs[y].second >= width - 1 - inset;
    if (holds) return {inset, inset, width - 2 * inset, height - 2 * inset};
  }
  return {};
}

SdlTextureFactory::SdlTextureFactory(SDL_Renderer* renderer) : renderer_(renderer) {
  // Opaque pictures take the window's format where it has no alpha and the renderer takes it.
  SDL_RendererInfo info;
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) software_ = std::string_view(info.name) == "software";
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  Uint32 target = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
  // Four bytes a pixel are required because FromPicture converts into rows of width * 4 bytes.
  // Without a window, as when drawing on a surface, opaqueFormat_ keeps its default.
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && target != SDL_PIXELFORMAT_UNKNOWN &&
      SDL_BYTESPERPIXEL(target) == 4 && !SDL_ISPIXELFORMAT_ALPHA(target) && Supports(info, target))
    opaqueFormat_ = target;
}

TexturePtr SdlTextureFactory::FromPicture(const Picture& picture, std::string_view what, const SDL_Rect* part) {
  // The sides are checked before they are multiplied, so a negative one never reaches the size_t
  // product. A 2 x 3 picture must hold exactly 24 bytes.
  bool sized = picture.width >= 1 && picture.height >= 1 && picture.width <= kMaxPictureSide &&
               picture.height <= kMaxPictureSide;
  if (!sized || picture.rgba.size() != size_t(picture.width) * picture.height * 4) {
    Log::Warning(Log::Cat("renderer: ", what, " is a damaged picture (", picture.width, " x ", picture.height, ", ",
                          picture.rgba.size(), " bytes); not drawn"));
    return nullptr;
  }
  TextureFacts facts = Examine(picture.rgba.data(), picture.width, picture.height);
  facts.opaquePart =
      TextureFacts::FindOpaquePart(picture.rgba.data(), picture.width, picture.height, picture.width * 4);
  // A part that reaches outside the picture is ignored, not clipped: the texture is still made,
  // only without a uniform part.
  if (part && part->x >= 0 && part->y >= 0 && part->w > 0 && part->h > 0 && part->x + part->w <= picture.width &&
      part->y + part->h <= picture.height) {
    const uint8_t* first = &picture.rgba[(size_t(part->y) * picture.width + part->x) * 4];
    bool uniform = true;
    for (int y = part->y; y < part->y + part->h && uniform; ++y)
      for (int x = part->x; x < part->x + part->w && uniform; ++x)
        uniform = std::memcmp(&picture.rgba[(size_t(y) * picture.width + x) * 4], first, 4) == 0;
    if (uniform) {
      facts.uniformPart = *part;
      facts.partColour = {first[0], first[1], first[2], first[3]};
    }
  }
  Uint32 format = facts.opaque ? opaqueFormat_ : kTranslucentFormat;
  // Streaming: SDL's software renderer run-length encodes static opaque textures, and decodes
  // them again on every scaled draw. Elsewhere static: a GPU renderer keeps a second copy of a
  // streaming texture's pixels in memory.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, format, software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                        picture.width, picture.height);
  if (texture) {
    std::vector<uint8_t> pixels(picture.rgba.size());
    int pitch = picture.width * 4;
    // Both formats take four bytes a pixel, so one pitch serves source and result. On failure the
    // texture goes and Finish gets null, which it logs.
    if (SDL_ConvertPixels(picture.width, picture.height, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), pitch, format,
                          pixels.data(), pitch) != 0 ||
        SDL_UpdateTexture(texture, nullptr, pixels.data(), pitch) != 0) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
  }
  return Finish(texture, facts, what);
}

TexturePtr SdlTextureFactory::FromSurface(SDL_Surface* surface, std::string_view what) {
  TextureFacts facts;
  // Surfaces of other formats, or that cannot be locked, keep the default facts but still become
  // textures.
  if (surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(surface) == 0) {
    // Seen as bytes, ARGB8888 is B, G, R, A on a little-endian machine: alpha is where RGBA has it.
    std::vector<uint8_t> rgba(size_t(surface->w) * surface->h * 4);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, rgba.data(), surface->w * 4);
    SDL_UnlockSurface(surface);
    facts = Examine(rgba.data(), surface->w, surface->h);
  }
  return Finish(SDL_CreateTextureFromSurface(renderer_, surface), facts, what);
}

TexturePtr SdlTextureFactory::Target(SDL_Texture* like, int width, int height) {
  Uint32 format = kTranslucentFormat;
  if (like) SDL_QueryTexture(like, &format, nullptr, nullptr, nullptr);
  SDL_Texture* texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return nullptr;
  const TextureFacts* of = TextureFacts::Of(like);
  // Only opacity is carried over from `like`. It is claimed for the whole target before anything
  // is drawn there, so the caller has to cover every pixel.
  auto* facts = new TextureFacts{.serial = NextSerial(), .opaque = of && of->opaque};
  if (facts->opaque) facts->opaquePart = {0, 0, width, height};
  SDL_SetTextureUserData(texture, facts);
  SDL_SetTextureBlendMode(texture, facts->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Drawn only at its own size, where sampling the nearest pixel draws what smooth sampling does,
  // at a fraction of its cost on a GPU without one.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return TexturePtr(texture);
}

TexturePtr SdlTextureFactory::Streaming(SDL_Texture* like, const void* pixels, int pitch) {
  Uint32 format = 0;
  int width = 0, height = 0;
  const TextureFacts* of = TextureFacts::Of(like);
  // A `like` without facts is refused, as there would be nothing to copy.
  if (!of || SDL_QueryTexture(like, &format, nullptr, &width, &height) != 0) return nullptr;
  TexturePtr texture(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height));
  if (!texture || SDL_UpdateTexture(texture.get(), nullptr, pixels, pitch) != 0) return nullptr;
  auto* facts = new TextureFacts(*of);
  // The copied facts include the serial of `like`; a new one keeps the two textures distinct.
  facts->serial = NextSerial();
  SDL_SetTextureUserData(texture.get(), facts);
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(like, &blend);
  SDL_SetTextureBlendMode(texture.get(), blend);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  return texture;
}

TexturePtr SdlTextureFactory::Finish(SDL_Texture* texture, TextureFacts facts, std::string_view what) {
  if (!texture) {
    Log::Warning(Log::Cat("renderer: no texture for ", what, ": ", SDL_GetError()));
    return nullptr;
  }
  // Counted only after the null check, so failed attempts do not show in Created().
  ++created_;
  facts.serial = NextSerial();
  SDL_SetTextureUserData(texture, new TextureFacts(facts));
  SDL_SetTextureBlendMode(texture, facts.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return TexturePtr(texture);
}

}  // namespace engine
