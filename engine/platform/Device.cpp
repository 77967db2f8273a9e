#include "engine/platform/Device.h"

#include <SDL.h>

namespace engine {

std::string PlatformName() { return SDL_GetPlatform(); }

}  // namespace engine
