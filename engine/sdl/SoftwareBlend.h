#pragma once

#include <SDL.h>

namespace engine {

// A translucent rectangle of one colour blended into a surface of SDL's software renderer by our
// own code, to the bit what SDL_RenderFillRect draws with SDL_BLENDMODE_BLEND there (the colour
// multiplied by its alpha, then each channel d * (255 - a) / 255 plus it, rounded down), four
// pixels at a time. SDL's own loop takes a pixel at a time, and a dim overlay over a whole screen
// is the most expensive thing a pop-up draws. False, touching nothing, for a surface of another
// pixel layout: SDL should draw it then. The rectangle must lie inside the surface.
bool BlendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour);

}  // namespace engine
