#pragma once

#include <SDL.h>

#include <cstdint>

namespace engine {

// A translucent rectangle of one colour blended into a surface of SDL's software renderer by our
// own code, to the bit what SDL_RenderFillRect draws with SDL_BLENDMODE_BLEND there (the colour
// multiplied by its alpha, then each channel d * (255 - a) / 255 plus it, rounded down), four
// pixels at a time. SDL's own loop takes a pixel at a time, and a dim overlay over a whole screen
// is the most expensive thing a pop-up draws. False, touching nothing, for a surface of another
// pixel layout: SDL should draw it then. The rectangle must lie inside the surface.
bool BlendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour);

// Pixels of a texture (ARGB8888 or ABGR8888, straight alpha; rows of `pitch` bytes, the first at
// `pixels`) blended into rect of a surface under a tint, to the bit what SDL's software renderer
// draws for a blended copy whose colour or alpha is modulated (SDL's generic blitter: every
// product divided by 255, rounded down). An unmodulated copy goes through another blitter of
// SDL's, with other rounding: leave it to SDL. False, touching nothing, for other pixel formats
// and for surfaces BlendFill does not know.
bool BlendCopy(SDL_Surface* surface, const SDL_Rect& rect, const uint8_t* pixels, int pitch, Uint32 format,
               SDL_Color tint);

}  // namespace engine
