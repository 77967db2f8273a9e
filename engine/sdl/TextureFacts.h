#pragma once

#include <SDL.h>

#include <cstdint>

namespace engine {

// What the texture factory learnt of a texture's pixels, kept as the texture's user data and
// freed with it, so that the painter can pick the cheapest way to draw it.
struct TextureFacts {
  uint64_t serial = 0;   // unique for the life of the process, unlike the texture's address
  bool opaque = false;   // every pixel has full alpha: drawn without blending
  bool uniform = false;  // every pixel is the same colour: drawn as a filled rectangle
  SDL_Color colour{};    // that colour, when uniform
  // A part of one colour (the middle of a 9-sliced sprite): what is drawn from inside it is a
  // filled rectangle. Empty when there is none.
  SDL_Rect uniformPart{};
  SDL_Color partColour{};

  // Null for textures the factory did not make.
  static const TextureFacts* Of(SDL_Texture* texture) {
    return texture ? static_cast<const TextureFacts*>(SDL_GetTextureUserData(texture)) : nullptr;
  }
};

}  // namespace engine
