#include "engine/sdl/SoftwareBlend.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// x / 255 rounded down, exact for x up to 255 * 255.
inline unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// One row of pixels as bytes B, G, R, A: each byte b becomes b * inverse / 255 + add[b's channel];
// keep clears the bytes it has zero in (the unused byte of a pixel without alpha).
void BlendRow(uint8_t* row, int bytes, unsigned inverse, const uint8_t add[4], const uint8_t keep[4]) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), times = _mm_set1_epi16(short(inverse));
  const __m128i plus = _mm_setr_epi16(add[0], add[1], add[2], add[3], add[0], add[1], add[2], add[3]);
  uint8_t keepBytes[16];
  for (int b = 0; b < 16; ++b) keepBytes[b] = keep[b & 3];
  const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keepBytes));
  auto half = [&](__m128i words) {
    words = _mm_mullo_epi16(words, times);
    words = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(words, one), _mm_srli_epi16(words, 8)), 8);
    return _mm_add_epi16(words, plus);
  };
  for (; i + 16 <= bytes; i += 16) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(pixels, zero)), half(_mm_unpackhi_epi8(pixels, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_and_si128(blended, mask));
  }
#endif
  for (; i < bytes; ++i) row[i] = uint8_t((Div255(inverse * row[i]) + add[i & 3]) & keep[i & 3]);
}

}  // namespace

bool BlendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour) {
  // SDL blends 32-bit pixels with red in the third byte by one formula, keeping alpha where the
  // surface has it and writing zero there where it has none.
  const SDL_PixelFormat* format = surface ? surface->format : nullptr;
  if (!format || SDL_BYTEORDER != SDL_LIL_ENDIAN || format->BytesPerPixel != 4 || format->Rmask != 0x00FF0000 ||
      format->Gmask != 0x0000FF00 || format->Bmask != 0x000000FF || (format->Amask != 0 && format->Amask != 0xFF000000))
    return false;
  if (rect.w <= 0 || rect.h <= 0) return true;
  unsigned a = colour.a, inverse = 255 - a;
  const uint8_t add[4] = {uint8_t(colour.b * a / 255), uint8_t(colour.g * a / 255), uint8_t(colour.r * a / 255),
                          uint8_t(format->Amask ? a : 0)};
  const uint8_t keep[4] = {0xFF, 0xFF, 0xFF, uint8_t(format->Amask ? 0xFF : 0)};
  bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) return false;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  for (int y = rect.y; y < rect.y + rect.h; ++y)
    BlendRow(pixels + size_t(y) * surface->pitch + size_t(rect.x) * 4, rect.w * 4, inverse, add, keep);
  if (locked) SDL_UnlockSurface(surface);
  return true;
}

}  // namespace engine
