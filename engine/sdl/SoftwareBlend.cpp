#include "engine/sdl/SoftwareBlend.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// x / 255 rounded down, exact for x up to 255 * 255.
inline unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

#if defined(__SSE2__)
// The same for eight 16-bit lanes.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// keep's four bytes over four pixels.
inline __m128i KeepMask(const uint8_t keep[4]) {
  uint8_t bytes[16];
  for (int b = 0; b < 16; ++b) bytes[b] = keep[b & 3];
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
#endif

// One row of pixels as bytes B, G, R, A: each byte b becomes b * inverse / 255 + add[b's channel];
// keep clears the bytes it has zero in (the unused byte of a pixel without alpha).
void BlendRow(uint8_t* row, int bytes, unsigned inverse, const uint8_t add[4], const uint8_t keep[4]) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), times = _mm_set1_epi16(short(inverse)), mask = KeepMask(keep);
  const __m128i plus = _mm_setr_epi16(add[0], add[1], add[2], add[3], add[0], add[1], add[2], add[3]);
  auto half = [&](__m128i words) { return _mm_add_epi16(Div255(_mm_mullo_epi16(words, times)), plus); };
  for (; i + 16 <= bytes; i += 16) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(pixels, zero)), half(_mm_unpackhi_epi8(pixels, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_and_si128(blended, mask));
  }
#endif
  for (; i < bytes; ++i) row[i] = uint8_t((Div255(inverse * row[i]) + add[i & 3]) & keep[i & 3]);
}

// One row of copied pixels under tint = {b, g, r, a} multipliers, into bytes B, G, R, A; the
// source's bytes are B, G, R, A too, or R, G, B, A when swapped. keep as above.
void BlendCopyRow(uint8_t* row, const uint8_t* from, int pixels, bool swapped, const uint8_t tint[4],
                  const uint8_t keep[4]) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), mask = KeepMask(keep);
  const __m128i times = _mm_setr_epi16(tint[0], tint[1], tint[2], tint[3], tint[0], tint[1], tint[2], tint[3]);
  const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  // Two pixels in 16-bit lanes: the source modulated, its colour multiplied by its alpha, then
  // laid over the destination's share of what the alpha leaves.
  auto half = [&](__m128i source, __m128i target) {
    if (swapped) source = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xC6), 0xC6);  // lanes 2, 1, 0, 3
    __m128i s = Div255(_mm_mullo_epi16(source, times));
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i premultiplied = Div255(_mm_mullo_epi16(s, alpha));
    premultiplied = _mm_or_si128(_mm_andnot_si128(alphaLanes, premultiplied), _mm_and_si128(alphaLanes, alpha));
    return _mm_add_epi16(Div255(_mm_mullo_epi16(target, _mm_sub_epi16(full, alpha))), premultiplied);
  };
  for (; i + 4 <= pixels; i += 4) {
    __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
    __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
    __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(target, zero)),
                                       half(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(target, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i * 4), _mm_and_si128(blended, mask));
  }
#endif
  for (; i < pixels; ++i) {
    const uint8_t* s = from + i * 4;
    uint8_t* d = row + i * 4;
    unsigned alpha = Div255(s[3] * unsigned(tint[3]));
    for (int c = 0; c < 3; ++c) {
      unsigned colour = s[swapped ? 2 - c : c];
      d[c] = uint8_t((Div255(d[c] * (255 - alpha)) + Div255(Div255(colour * tint[c]) * alpha)) & keep[c]);
    }
    d[3] = uint8_t((Div255(d[3] * (255 - alpha)) + alpha) & keep[3]);
  }
}

// SDL blends 32-bit pixels with red in the third byte by one formula, keeping alpha where the
// surface has it and writing zero there where it has none. Calls row(pixels, y) with the first
// pixel of each of rect's rows, the surface locked; false when the surface is of another layout.
template <typename Row>
bool EachRow(SDL_Surface* surface, const SDL_Rect& rect, Row row) {
  const SDL_PixelFormat* format = surface ? surface->format : nullptr;
  if (!format || SDL_BYTEORDER != SDL_LIL_ENDIAN || format->BytesPerPixel != 4 || format->Rmask != 0x00FF0000 ||
      format->Gmask != 0x0000FF00 || format->Bmask != 0x000000FF || (format->Amask != 0 && format->Amask != 0xFF000000))
    return false;
  if (rect.w <= 0 || rect.h <= 0) return true;
  bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) return false;
  for (int y = 0; y < rect.h; ++y)
    row(static_cast<uint8_t*>(surface->pixels) + size_t(rect.y + y) * surface->pitch + size_t(rect.x) * 4, y);
  if (locked) SDL_UnlockSurface(surface);
  return true;
}

// The byte a pixel's alpha keeps: none where the surface has no alpha.
uint8_t AlphaKept(const SDL_Surface* surface) { return surface && surface->format->Amask ? 0xFF : 0; }

}  // namespace

bool BlendCopy(SDL_Surface* surface, const SDL_Rect& rect, const uint8_t* pixels, int pitch, Uint32 format,
               SDL_Color tint) {
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) return false;
  const uint8_t multipliers[4] = {tint.b, tint.g, tint.r, tint.a};
  const uint8_t keep[4] = {0xFF, 0xFF, 0xFF, AlphaKept(surface)};
  return EachRow(surface, rect, [&](uint8_t* row, int y) {
    BlendCopyRow(row, pixels + size_t(y) * pitch, rect.w, format == SDL_PIXELFORMAT_ABGR8888, multipliers, keep);
  });
}

bool BlendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour) {
  unsigned a = colour.a;
  const uint8_t add[4] = {uint8_t(colour.b * a / 255), uint8_t(colour.g * a / 255), uint8_t(colour.r * a / 255),
                          uint8_t(a & AlphaKept(surface))};
  const uint8_t keep[4] = {0xFF, 0xFF, 0xFF, AlphaKept(surface)};
  return EachRow(surface, rect, [&](uint8_t* row, int) { BlendRow(row, rect.w * 4, 255 - a, add, keep); });
}

}  // namespace engine
