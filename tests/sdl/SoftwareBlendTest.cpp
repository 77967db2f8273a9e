/*
 * Checks the engine's own blending against SDL's software renderer, byte for byte. Each trial
 * makes two surfaces of the same noise, draws on one with BlendFill or BlendCopy and on the other
 * with SDL, and compares their memory. Sizes, positions and colours vary with the loop counter or
 * a fixed seed, so a failure comes back the same on each run.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SoftwareBlend.h"

namespace {

// A surface of noise, the same for the same seed.
engine::SurfacePtr Noise(Uint32 format, unsigned seed) {
  engine::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 37, 11, 32, format));
  std::mt19937 random(seed);
  auto* bytes = static_cast<Uint8*>(surface->pixels);
  // Fills whole rows by their pitch, including the byte that RGB888 leaves unused, so SamePixels
  // compares known values there too.
  for (int i = 0; i < surface->pitch * surface->h; ++i) bytes[i] = Uint8(random());
  return surface;
}

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
  // Both surfaces must have the same size and layout, as a's pitch and height are used for both.
  // Unused bytes count as well.
  return std::memcmp(a->pixels, b->pixels, size_t(a->pitch) * a->h) == 0;
}

// SDL's software renderer is the reference: every alpha, odd widths (the four-pixel steps and the
// pixels left over), both layouts SDL blends alike.
TEST(BlendFill, DrawsWhatSdlsSoftwareRendererDrawsForEveryAlpha) {
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    for (int a = 0; a < 256; ++a) {
      // The products wrap at 256: for a = 40 the red is 280 - 256 = 24.
      SDL_Color colour{Uint8(a * 7), Uint8(255 - a), Uint8(a / 3), Uint8(a)};
      // Widths run from 25 to 31 and starts from 0 to 4, so the right edge is at most 35 of 37.
      // For a = 10 the width is 28, seven steps of four; for a = 11 it is 27, six steps and three
      // pixels over.
      SDL_Rect rect{a % 5, 2, 31 - a % 7, 8};
      engine::SurfacePtr ours = Noise(format, a), sdls = Noise(format, a);
      ASSERT_TRUE(engine::BlendFill(ours.get(), rect, colour));
      engine::RendererPtr renderer(SDL_CreateSoftwareRenderer(sdls.get()));
      SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer.get(), colour.r, colour.g, colour.b, colour.a);
      SDL_RenderFillRect(renderer.get(), &rect);
      // SDL queues its drawing commands, so without a flush the surface might not hold the fill
      // yet.
      SDL_RenderFlush(renderer.get());
      ASSERT_TRUE(SamePixels(ours.get(), sdls.get())) << SDL_GetPixelFormatName(format) << ", alpha " << a;
    }
  }
}

// A part of a texture copied under a tint of colour, of alpha or of both, as SDL's software renderer
// copies it; the part starts inside the texture's rows.
TEST(BlendCopy, DrawsWhatSdlsSoftwareRendererDrawsForModulatedCopies) {
  std::mt19937 random(7);
  for (auto [from, format] : {std::pair{SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888},
                              {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888},
                              {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888},
                              {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}}) {
    for (int trial = 0; trial < 90; ++trial) {
      engine::SurfacePtr source = Noise(from, 1000 + trial);
      engine::SurfacePtr ours = Noise(format, trial), sdls = Noise(format, trial);
      // The remainder picks the kind of tint: 0 tints both, 1 the alpha alone and 2 the colour
      // alone.
      bool colour = trial % 3 != 1, alpha = trial % 3 != 2;
      // The remainder by 255 keeps a tinted alpha at 254 or less, so it is never opaque by chance.
      // Braces evaluate from left to right, which keeps the order of the random numbers fixed.
      SDL_Color tint{colour ? Uint8(random()) : Uint8(255), colour ? Uint8(random()) : Uint8(255),
                     colour ? Uint8(random()) : Uint8(255), alpha ? Uint8(random() % 255) : Uint8(255)};
      // The two rectangles are of one size, so nothing is scaled. Trial 5 takes 24 × 7 pixels from
      // (1, 3) and puts them at (2, 1).
      SDL_Rect part{trial % 4, 1 + trial % 3, 29 - trial % 6, 7}, at{2 + trial % 5, 1, part.w, part.h};
      // BlendCopy gets a pointer to the part's first pixel and finds the later rows by the pitch
      // of the whole source.
      const auto* first = static_cast<const uint8_t*>(source->pixels) + part.y * source->pitch + part.x * 4;
      ASSERT_TRUE(engine::BlendCopy(ours.get(), at, first, source->pitch, from, tint));

      engine::RendererPtr renderer(SDL_CreateSoftwareRenderer(sdls.get()));
      // Has the size that Noise gives its surfaces, so the upload fills it exactly.
      engine::TexturePtr texture(SDL_CreateTexture(renderer.get(), from, SDL_TEXTUREACCESS_STREAMING, 37, 11));
      SDL_UpdateTexture(texture.get(), nullptr, source->pixels, source->pitch);
      SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(texture.get(), tint.r, tint.g, tint.b);
      SDL_SetTextureAlphaMod(texture.get(), tint.a);
      SDL_RenderCopy(renderer.get(), texture.get(), &part, &at);
      SDL_RenderFlush(renderer.get());
      ASSERT_TRUE(SamePixels(ours.get(), sdls.get()))
          << SDL_GetPixelFormatName(from) << " on " << SDL_GetPixelFormatName(format) << ", trial " << trial;
    }
  }
}

TEST(BlendFill, LeavesSurfacesOfOtherLayoutsToSdl) {
  engine::SurfacePtr surface = Noise(SDL_PIXELFORMAT_ABGR8888, 1), before = Noise(SDL_PIXELFORMAT_ABGR8888, 1);
  // For a layout it doesn't handle, BlendFill returns false and must not have touched a pixel, so
  // the caller can still draw the fill another way.
  EXPECT_FALSE(engine::BlendFill(surface.get(), {0, 0, 4, 4}, {0, 0, 0, 128}));
  EXPECT_TRUE(SamePixels(surface.get(), before.get()));
}

}  // namespace
