/*
 * Calls frame back to back, without waiting, until it returns false.
 */
#include "engine/sdl/FrameLoop.h"

namespace engine {

void RunFrameLoop(std::function<bool()> frame) {
  while (frame()) {
  }
}

}  // namespace engine
