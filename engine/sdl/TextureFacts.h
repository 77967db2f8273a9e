#pragma once

#include <SDL.h>

#include <cstdint>

namespace engine {

// What the texture factory learnt of a texture's pixels, kept as the texture's user data and
// freed with it, so that the painter can pick the cheapest way to draw it.
struct TextureFacts {
  uint64_t serial = 0;       // unique for the life of the process, unlike the texture's address
  bool opaque = false;       // every pixel has full alpha: drawn without blending
  bool uniform = false;      // every pixel is the same colour: drawn as a filled rectangle
  SDL_Color colour{};        // that colour, when uniform
  bool rowsUniform = false;  // every row is of one colour (a vertical gradient)
  // A part of one colour (the middle of a 9-sliced sprite): what is drawn from inside it is a
  // filled rectangle. Empty when there is none.
  SDL_Rect uniformPart{};
  SDL_Color partColour{};
  // A rectangle of full alpha (inside a picture's rounded corners): drawn without blending, and
  // hiding what lies beneath. The whole texture when opaque; empty when there is none.
  SDL_Rect opaquePart{};

  // Null for textures the factory did not make.
  static TextureFacts* Of(SDL_Texture* texture) {
    return texture ? static_cast<TextureFacts*>(SDL_GetTextureUserData(texture)) : nullptr;
  }
  // The largest centred rectangle of full alpha, equally inset from every side, of straight
  // RGBA pixels (rows of `pitch` bytes, alpha at byte 3 of each pixel).
  static SDL_Rect FindOpaquePart(const uint8_t* pixels, int width, int height, int pitch);
};

}  // namespace engine
